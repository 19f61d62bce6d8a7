velmora_fuzzer(expression_fuzzer
  CORPUS expressions/corpus
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/expressions/expression_fuzzer.cpp
    ${CMAKE_SOURCE_DIR}/tests/script/values/expression_test_scope.cpp
  LIBS script_values platform_headless
  CORPUS expressions/corpus)
