# The file-name functions and the stored form of a file path. Seed corpus: fuzz/files/file_path/.
velmora_fuzzer(file_path_fuzzer
  CORPUS files/file_path
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/files/file_path_fuzzer.cpp
  LIBS foundation)
