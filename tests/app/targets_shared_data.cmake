# The declarations of "System/Data.def" and the share variables with their file, alone and
# saved by the stage manager's switches.
velmora_test(app_shared_data_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/shared_data_test.cpp
  LIBS app test_stage_support)
