velmora_test(script_expressions_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/builtin_functions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command_template_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/expression_nodes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/expression_parser_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/expression_test_scope.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fast_forms_differential_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typed_literal_test.cpp
  LIBS script_values platform)
