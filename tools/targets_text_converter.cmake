# The converter of text kept as UTF-8 with LF into the Shift-JIS CR LF text the engine reads: a
# library its test uses, and the program the demo's packing step calls.
add_library(text_converter STATIC ${CMAKE_CURRENT_LIST_DIR}/text_converter/shift_jis_text.cpp)
target_link_libraries(text_converter PUBLIC foundation)

add_executable(velmora-sjis ${CMAKE_CURRENT_LIST_DIR}/text_converter/main.cpp)
target_link_libraries(velmora-sjis PRIVATE text_converter)
