# The text library's readers: raster font files loaded, measured and drawn, and the font and
# text style definition files. Seed corpora lie in fuzz/text/<target>/.
velmora_fuzzer(raster_font_fuzzer
  CORPUS text/raster_font
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text/raster_font_fuzzer.cpp
  LIBS text pack_writer platform_headless)
velmora_fuzzer(definitions_fuzzer
  CORPUS text/definitions
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text/definitions_fuzzer.cpp
  LIBS text pack_writer platform_headless)
# The markup reader of the typing text decors, in both dialects, and the markup they write back.
velmora_fuzzer(markup_fuzzer
  CORPUS text/markup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text/markup_fuzzer.cpp
  LIBS text platform_headless)
