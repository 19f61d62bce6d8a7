# Tokenizers, token files, word tables, script types, variables, command values, containers,
# the value and its operators.
target_sources(script_values PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/command_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/container_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_tokenizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/named_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operator_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_nesting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scope_stack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_containers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_interfaces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_type.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_tokenizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/token_file_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tokenizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variable_symbols.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variant.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variant_operators.cpp
)
