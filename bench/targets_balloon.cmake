# The speech balloon's build and paint per shape; region polygon filling beside cairo and set
# operations beside pixman's region32.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(BENCH_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
velmora_benchmark(balloon_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text/balloon_bench.cpp
  LIBS text raster PkgConfig::BENCH_CAIRO PkgConfig::BENCH_PIXMAN)
