# What a stage keeps for the layers above it: the control groups and the ready state; the
# wheel's notches.
velmora_test(decor_stage_member_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/control_groups_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wheel_notches_test.cpp
  LIBS decor_core platform)

# The ready statement, script objects and sub-stages on a stage, with the actions' commands and the
# library's pictures.
velmora_test(decor_ready_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ready_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_object_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sub_stage_test.cpp
  LIBS test_stage_support decor_core raster platform)
