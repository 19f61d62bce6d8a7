# The balloon's padding file. Seeds lie in fuzz/text/balloon_padding/.
velmora_fuzzer(balloon_padding_fuzzer
  CORPUS text/balloon_padding
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text/balloon_padding_fuzzer.cpp
  LIBS text pack_writer platform_headless)
