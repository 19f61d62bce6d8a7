# The music gallery's spectrum: one 4096-point transform and the 32 bars of 4096 stereo frames,
# beside KISS FFT (Debian's single-precision build).
find_package(PkgConfig REQUIRED)
pkg_check_modules(KISSFFT REQUIRED IMPORTED_TARGET kissfft-float)
velmora_benchmark(music_gallery_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/music_gallery_bench.cpp
  LIBS game PkgConfig::KISSFFT)
