# Glyph drawing beside FreeType's rendering and HarfBuzz shaping on the same face.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(BENCH_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
velmora_benchmark(glyphs_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text/glyphs_bench.cpp
  LIBS text raster_font_writer pack_writer platform_headless PkgConfig::BENCH_FREETYPE PkgConfig::BENCH_HARFBUZZ)
