# The decor tree's frame redraw beside a flat array doing the same unions, and the rectangle
# list's cutting of the redraw region beside pixman's region32.
velmora_benchmark(decor_frame_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/decor/frame_bench.cpp
  LIBS decor_core)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
velmora_benchmark(decor_rect_list_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/decor/rect_list_bench.cpp
  LIBS decor_core PkgConfig::PIXMAN)
