# Errors and their dialogs, Shift-JIS strings and code pages and their wildcard patterns, file
# paths.
target_sources(foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/exception.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window_handle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sjis_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wildcard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_path.cpp)
