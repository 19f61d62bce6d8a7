# Opening the gallery screen: from the call to its first frame drawn, beside a plain game screen
# whose script builds the same decors. The screens run on the game screen runner of the tests,
# which the build has when it builds the tests.
if(TARGET test_game_screen_support)
  velmora_benchmark(gallery_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/gallery_bench.cpp
    LIBS game test_game_screen_support platform_headless raster)
  target_compile_definitions(gallery_bench PRIVATE
    VELMORA_GALLERY_LAYOUT="${PROJECT_SOURCE_DIR}/tests/game/gallery/Gallery.txt")
endif()
