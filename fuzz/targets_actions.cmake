# The map warp's map file reader. Seed corpus: fuzz/actions/map_file/.
velmora_fuzzer(map_file_fuzzer
  CORPUS actions/map_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/actions/map_file_fuzzer.cpp
  LIBS actions platform_headless
  CORPUS actions/map_file)
