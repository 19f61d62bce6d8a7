# The scene flow: compiling a 2,000-statement flow beside the game's compiler compiling the same
# expressions as one motion, and a loaded game's scene to its first frame beside the same scene
# started new. The screens run on the game screen runner of the tests, which the build has when
# it builds the tests.
if(TARGET test_game_screen_support)
  velmora_benchmark(scene_flow_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/scene_flow_bench.cpp
    LIBS game test_game_screen_support platform_headless raster)
endif()
