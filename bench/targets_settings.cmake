# The game's settings dialog accepted, its three files written, beside the same bytes written
# with write, fsync and rename. The packs of the tests' support give the game its folder.
if(TARGET test_script_support)
  velmora_benchmark(settings_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/settings_bench.cpp
    LIBS game app test_game_screen_support test_script_support platform_headless)
endif()
