# The decor tree's frame redraw beside a flat array doing the same unions (and, for pictures
# that draw, pixman compositing them into the same cells), and the rectangle list's cutting of
# the redraw region beside pixman's region32.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
velmora_benchmark(decor_frame_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/decor/frame_bench.cpp
  LIBS decor_core PkgConfig::PIXMAN)
velmora_benchmark(decor_rect_list_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/decor/rect_list_bench.cpp
  LIBS decor_core PkgConfig::PIXMAN)
# Every screen effect per frame, and the Fall effect's 2,000 sprites beside pixman compositing
# the same scaled sprites.
velmora_benchmark(decor_effects_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/decor/effects_bench.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/script_packs.cpp
  LIBS decor_library effect_pictures script_compiler pack_writer platform_headless PkgConfig::PIXMAN)
# The mask decor over moving sprites beside pixman's OVER, IN an a8 mask, OVER.
velmora_benchmark(decor_mask_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/decor/mask_bench.cpp
  LIBS decor_library raster platform_headless pack_writer PkgConfig::PIXMAN)
