# The Edit box on running stages: editing, typing, the caret, CreateEdit and the demo's name box.
velmora_test(decor_edit_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/control_scenes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edit_test.cpp
  LIBS test_stage_support test_text_support text raster_font_writer decor_library raster platform)
