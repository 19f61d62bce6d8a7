# The script compiler over arbitrary script text, packed as the main file of a module.
velmora_fuzzer(compiler_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compiler/compiler_fuzzer.cpp
  LIBS script_compiler pack_writer platform_headless
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/compiler/corpus)
