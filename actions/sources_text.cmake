# The Create command of the Text decor.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/text_create_commands.cpp)
