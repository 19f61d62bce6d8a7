target_sources(script_values PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/builtin_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eval_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expression.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expression_node_arena.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expression_nodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expression_operators.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expression_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/int_forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_function.cpp
  ${CMAKE_CURRENT_LIST_DIR}/typed_literal.cpp)
