# The Create commands of the animation and effect decors.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/animation_commands.cpp)
