velmora_test(script_compiler_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/compiler_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/code_block_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/module_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/compiler_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/compiler_statements_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keyword_parameters_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_thread_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/statement_compile_test.cpp
  LIBS script_compiler test_script_support token_writer pack_writer platform)
