# The StaticText decor: bands, item markup and layout, ruby children, drawing through the glyph
# cache, and its pointer event on a running stage.
velmora_test(text_static_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/static_text_test.cpp
  LIBS test_text_support test_stage_support text raster_font_writer)
