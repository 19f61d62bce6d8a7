# The music gallery's spectrum: one 4096-point transform and the 32 bars of 4096 stereo frames,
# beside KISS FFT (Debian's single-precision build); and the gallery's whole bar refresh on the
# demo's gallery playing a sweep, beside the same refresh with KISS FFT. The gallery runs on the
# stage runner of the tests, which the build has when it builds the tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KISSFFT REQUIRED IMPORTED_TARGET kissfft-float)
if(TARGET test_game_screen_support)
  velmora_benchmark(music_gallery_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/music_gallery_bench.cpp
    LIBS game sound_system actions app test_game_screen_support test_game_support
         platform_headless PkgConfig::KISSFFT)
  add_dependencies(music_gallery_bench demo_data)
  target_compile_definitions(music_gallery_bench PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()
