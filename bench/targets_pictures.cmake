# The pixel kernels beside pixman on the same pictures, with memcpy as the memory-speed reference.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
velmora_benchmark(kernels_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pictures/kernels_bench.cpp
  LIBS raster PkgConfig::PIXMAN)
