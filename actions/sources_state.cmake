# The commands that change a decor's state at once, and the picture parameter objects.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/decor_state_commands.cpp)
# System and Trace, on the script's context.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/script_context_commands.cpp)
# SetOrigin, and the origin the Create commands give a new decor.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/origin_command.cpp)
