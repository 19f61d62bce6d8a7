# The surface, the picture readers and writer, the layered pictures and the image cache.
find_package(PNG REQUIRED)
target_link_libraries(raster PRIVATE PNG::PNG)
target_sources(raster PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_png.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_bmp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_tga.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_psx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_cache.cpp)
