target_sources(raster PRIVATE ${CMAKE_CURRENT_LIST_DIR}/raster.cpp)
