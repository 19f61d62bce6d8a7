# Presenting the picture through the main window beside pixman's bilinear composite.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
velmora_benchmark(present_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/present/present_bench.cpp
  LIBS app platform_headless PkgConfig::PIXMAN)
