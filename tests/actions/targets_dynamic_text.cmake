# CreateDynamicText, TextAdd and TextClear, and the demo's message window scene.
velmora_test(actions_dynamic_text_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/action_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effect_command_refusals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dynamic_text_commands_test.cpp
  LIBS actions test_stage_support test_text_support text platform)
target_compile_definitions(actions_dynamic_text_tests PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
