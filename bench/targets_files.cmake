# LZSS expansion beside zlib, and the small-object pool beside glibc malloc.
find_package(ZLIB REQUIRED)
velmora_benchmark(files_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/files/files_bench.cpp
  LIBS foundation ZLIB::ZLIB)
