# DrawImage beside pixman: layer blend modes, a turned picture, many small sprites.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
velmora_benchmark(compositing_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compositing/compositing_bench.cpp
  LIBS raster PkgConfig::PIXMAN)
