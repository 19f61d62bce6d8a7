# The map warp on an 800 x 600 picture beside pixman compositing each cell with its affine
# transform, and Transform through a picture decor beside the transition renderer's own calls.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
velmora_benchmark(actions_warp_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/actions/warp_bench.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/script_packs.cpp
  LIBS actions decor_library pack_writer platform_headless PkgConfig::PIXMAN)
