# The creation commands and instructions, the position and show actions, the key wait, the
# compile-time checks of their values, and the binding of their handlers.
target_sources(actions PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/action_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/create_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/create_instructions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/enter_action.cpp
  ${CMAKE_CURRENT_LIST_DIR}/move_action.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wait_key_action.cpp)
