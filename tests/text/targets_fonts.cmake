# Text styles, the font registry, raster fonts, system faces and glyph drawing, on definition
# files and raster fonts the tests make (from the IPA faces for the writer's own).
add_library(test_text_support STATIC ${CMAKE_CURRENT_LIST_DIR}/text_fixture.cpp)
target_link_libraries(test_text_support PUBLIC text test_script_support GTest::gtest)
velmora_test_precompiled_headers(test_text_support)

velmora_test(text_fonts_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/glyph_cell_cache_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/glyph_sheet_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster_font_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system_face_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_style_test.cpp
  LIBS test_text_support text raster_font_writer test_golden_support)

# The markup language and the Text decor, on box-shaped raster fonts the tests make.
velmora_test(text_decors_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/markup_description.cpp
    ${CMAKE_CURRENT_LIST_DIR}/markup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_decor_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/decor/core/decor_test_support.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/recording_sound.cpp
  LIBS test_text_support text raster_font_writer)
