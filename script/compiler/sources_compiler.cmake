# The compiler: files and directives, definitions and blocks, parsing operations and lists,
# registries and the statement dispatcher, keyword parameters, positional literal lists, and the
# statement handlers.
target_sources(script_compiler PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/compact_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compiler_arguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compiler_definitions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compiler_dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compiler_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compiler_parsing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_flow_statements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handler_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyword_parameters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/literal_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routine_statements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wait_statements.cpp)
