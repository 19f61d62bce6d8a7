# The curve moves and their commands.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/curve_actions.cpp)
