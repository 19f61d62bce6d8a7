# The software 3D renderer beside OSMesa (llvmpipe on one thread) on a turning textured model,
# and the build of "Point" beside "Flat".
find_package(PkgConfig REQUIRED)
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
velmora_benchmark(scene3d_render_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene3d/render_bench.cpp
  LIBS scene3d raster platform_headless pack_writer PkgConfig::OSMESA)
