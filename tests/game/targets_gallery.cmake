# The gallery: the screen and its CG mode, its record, its definition files, the image view and
# the music spectrum.
velmora_test(game_gallery_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_stage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/image_view_stage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_record_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_definitions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/spectrum_test.cpp
  LIBS game test_game_screen_support test_stage_support test_golden_support decor_library raster
       platform)
