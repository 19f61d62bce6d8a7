# Glyph drawing beside FreeType's rendering (composited by pixman) and HarfBuzz shaping on the
# same face.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(BENCH_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(BENCH_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
velmora_benchmark(glyphs_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text/glyphs_bench.cpp
  LIBS text raster_font_writer pack_writer platform_headless PkgConfig::BENCH_FREETYPE PkgConfig::BENCH_HARFBUZZ
       PkgConfig::BENCH_PIXMAN)

# The Text and DynamicText decors' layout beside Pango's, and their typing frames beside pixman
# compositing the same cells.
pkg_check_modules(BENCH_PANGO REQUIRED IMPORTED_TARGET pangoft2)
velmora_benchmark(typing_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text/typing_bench.cpp
  LIBS text platform_headless PkgConfig::BENCH_PANGO PkgConfig::BENCH_PIXMAN)

# The message history's StaticText scrolled a pixel a frame beside pixman compositing the same
# glyphs from its glyph cache.
velmora_benchmark(static_text_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text/static_text_bench.cpp
  LIBS text raster_font_writer pack_writer platform_headless PkgConfig::BENCH_PIXMAN)
