# What a stage keeps for the layers above it: the control groups and the ready state.
velmora_test(decor_stage_member_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/control_groups_test.cpp
  LIBS decor_core platform)
