# The hide screen: the play screen's pictures without its text or its frame, cross-faded.
target_sources(game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/hide/hide_stage.cpp)
target_link_libraries(game PRIVATE decor_library raster)
