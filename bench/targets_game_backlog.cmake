# The message history over a long log: its opening beside the same node with every item laid
# out, and a frame of its scroll beside pixman compositing the same glyphs. It runs on the game
# screen runner of the tests, which the build has when it builds the tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
if(TARGET test_game_screen_support)
  velmora_benchmark(backlog_bench
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/game/backlog_bench.cpp
      ${CMAKE_SOURCE_DIR}/tests/game/backlog/backlog_scene.cpp
      ${CMAKE_SOURCE_DIR}/tests/decor/library/control_scenes.cpp
    LIBS game test_game_screen_support raster_font_writer text raster platform_headless
         PkgConfig::PIXMAN)
endif()
