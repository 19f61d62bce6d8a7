velmora_test(script_values_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/value_stream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_type_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/variant_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command_container_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tokenizer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/named_value_test.cpp
  LIBS script_values token_writer pack_writer platform)
