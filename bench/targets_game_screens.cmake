# The game's screens frame by frame: an image-view frame during its cross-fade beside pixman
# filling the border and compositing the two pictures. The screens run on the stage runner of the
# tests, which the build has when it builds the tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
if(TARGET test_stage_support)
  velmora_benchmark(game_screens_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/game_screens_bench.cpp
    LIBS game test_stage_support platform_headless raster PkgConfig::PIXMAN)
endif()
