# Pack-archive index and member reader, and the LZSS expansion.
velmora_fuzzer(archive_fuzzer
  CORPUS archive/corpus/archive
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive/archive_fuzzer.cpp
  LIBS foundation
  CORPUS archive/corpus/archive)
velmora_fuzzer(lzss_fuzzer
  CORPUS archive/corpus/lzss
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/archive/lzss_fuzzer.cpp
  LIBS foundation
  CORPUS archive/corpus/lzss)
