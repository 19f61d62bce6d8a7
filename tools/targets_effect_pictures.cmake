# The screen effects' fixed pictures drawn in code, for the tests, the benchmarks and the demo.
add_library(effect_pictures STATIC ${CMAKE_CURRENT_LIST_DIR}/effect_pictures/effect_pictures.cpp)
target_link_libraries(effect_pictures PUBLIC raster foundation)
