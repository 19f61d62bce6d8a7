# The value actions of the sub-stages.
velmora_test(actions_sub_stage_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sub_stage_actions_test.cpp
  LIBS actions test_stage_support decor_library platform)
