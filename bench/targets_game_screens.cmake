# The game's screens frame by frame: an image-view frame during its cross-fade beside pixman
# filling the border and compositing the two pictures; opening a play screen beside a plain stage
# on the same scene, and a skip frame beside a frame at tempo 1; a scene replayed from the
# gallery's "Yes" beside the title's "Start" of the same scene. The screens run on the stage
# runners of the tests, which the build has when it builds the tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
if(TARGET test_game_screen_support)
  velmora_benchmark(game_screens_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/game_screens_bench.cpp
    LIBS game test_game_screen_support test_stage_support platform_headless raster
         PkgConfig::PIXMAN)
  # The scene replay's row opens the demo's gallery as the build packs it.
  add_dependencies(game_screens_bench demo_data)
  target_compile_definitions(game_screens_bench PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()
