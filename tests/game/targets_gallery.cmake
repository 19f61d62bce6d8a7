# The gallery: the screen and its CG, music and scene modes, its record, its definition files,
# the image view and the music spectrum.
velmora_test(game_gallery_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_stage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/image_view_stage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_record_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_definitions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/spectrum_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/music_gallery_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/scene_gallery_test.cpp
  LIBS game sound_system actions app test_game_screen_support test_stage_support
       test_golden_support decor_library raster platform)
