# Every screen transition at progress 0.5 on an 800 x 600 picture, and the blurs beside pixman's
# separable convolution of the same weights.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
velmora_benchmark(effects_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/effects/effects_bench.cpp
  LIBS raster PkgConfig::PIXMAN)
