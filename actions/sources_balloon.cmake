# The Create command of the speech balloon.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/balloon_create_command.cpp)
