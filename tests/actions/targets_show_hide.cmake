# The Enter and Exit motions and their commands.
velmora_test(actions_show_hide_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/action_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/show_hide_test.cpp
  LIBS actions test_stage_support test_script_scope decor_library platform)
