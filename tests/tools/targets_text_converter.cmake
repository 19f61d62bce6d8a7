# The converter of the demo's UTF-8 text into the engine's Shift-JIS CR LF text.
velmora_test(tools_text_converter_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shift_jis_text_test.cpp
  LIBS text_converter)
