# Errors and their dialogs, Shift-JIS strings and code pages and their wildcard patterns, file
# paths.
velmora_test(foundation_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/exception_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/error_dialogs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sjis_string_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wildcard_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_encoding_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_path_test.cpp
  LIBS foundation)
