# The picture, colour, window, number, outline and frame decors.
velmora_test(decor_library_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/raster/picture_fixtures.cpp
    ${CMAKE_SOURCE_DIR}/tests/decor/core/decor_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/color_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/number_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/outline_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
  LIBS decor_library raster platform pack_writer test_golden_support test_stage_support)
