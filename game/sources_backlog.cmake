# The message history: the log in a scrolling StaticText with its slider, buttons, keys and wheel.
target_sources(game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/backlog/backlog_stage.cpp)
target_link_libraries(game PRIVATE actions decor_library text raster)
