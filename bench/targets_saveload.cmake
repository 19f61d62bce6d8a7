# The save and load screen: opening it with all 80 saves present beside reading the first page's
# files' first sections with read, saving into a slot beside write, fsync and rename, and plays
# with 0, 1,000 and 10,000 log entries saved and loaded beside the same bytes written and read. The
# screen runs on the game screen runner of the tests, which the build has when it builds them.
if(TARGET test_game_screen_support)
  velmora_benchmark(saveload_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/saveload_bench.cpp
    LIBS game bench_plays test_game_screen_support platform_headless raster)
endif()
