# The play screen's quick save beside pixman's bilinear reduction and a plain write, fsync and
# rename of the same bytes; the hide screen opened and cross-fading beside pixman composing its
# three layers. The screens run on the stage runners of the tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
if(TARGET test_game_screen_support)
  velmora_benchmark(play_menus_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/play_menus_bench.cpp
    LIBS game test_game_screen_support test_stage_support platform_headless raster
         PkgConfig::PIXMAN)
endif()
