# The creation commands and instructions, the Move and Enter actions and the key wait.
velmora_test(actions_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/create_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/move_action_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wait_key_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/origin_command_test.cpp
  LIBS actions test_stage_support test_script_scope platform)
