# The Create commands of the script-run and interactive decors, the commands on the script's
# context (requests, focus, control groups).
target_sources(actions PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/context_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_commands.cpp)
