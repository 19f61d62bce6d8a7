# The raster font writer: a library (the tests make their raster fonts with it) and the program
# that draws a system face into a raster font file.
add_library(raster_font_writer STATIC ${CMAKE_CURRENT_LIST_DIR}/raster_font_writer/raster_font_writer.cpp)
target_link_libraries(raster_font_writer PUBLIC platform_fonts platform)

add_executable(velmora-rastfont ${CMAKE_CURRENT_LIST_DIR}/raster_font_writer/main.cpp)
target_link_libraries(velmora-rastfont PRIVATE raster_font_writer)
