# The DynamicText decor, on box-shaped raster fonts the tests make and on a system face.
velmora_test(text_dynamic_text_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dynamic_text_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/recording_sound.cpp
  LIBS test_text_support test_golden_support text raster_font_writer)
