# The surface, the picture readers and writer, the layered pictures and the image cache.
find_package(PNG REQUIRED)
velmora_test(raster_pictures_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/picture_fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/surface_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_png_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_bmp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_tga_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_psx_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_cache_test.cpp
  LIBS raster platform pack_writer PNG::PNG)
