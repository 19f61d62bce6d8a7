# The save and load screen: opening it with all 80 saves present beside reading the first page's
# files' first sections with read, and saving into a slot beside write, fsync and rename. The
# screen runs on the game screen runner of the tests, which the build has when it builds them.
if(TARGET test_game_screen_support)
  velmora_benchmark(saveload_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/saveload_bench.cpp
    LIBS game test_game_screen_support platform_headless raster)
endif()
