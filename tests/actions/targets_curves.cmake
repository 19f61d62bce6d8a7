# The curve moves and their commands.
velmora_test(actions_curves_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/action_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/curve_actions_test.cpp
  LIBS actions test_stage_support test_script_scope decor_library platform)
target_compile_definitions(actions_curves_tests PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
