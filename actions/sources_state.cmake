# The commands that change a decor's state at once, and the picture parameter objects.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/decor_state_commands.cpp)
