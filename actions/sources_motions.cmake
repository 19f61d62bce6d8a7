# The jittering, pursuing and direction-following motions and their commands.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/position_actions.cpp)
