# CreateText and the demo's text scene.
velmora_test(actions_text_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/action_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effect_command_refusals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_create_commands_test.cpp
  LIBS actions test_stage_support test_text_support text platform)
target_compile_definitions(actions_text_tests PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
