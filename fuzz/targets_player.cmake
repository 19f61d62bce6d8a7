# The readers of the player's files: the shared data (through the real load, scrambler included),
# the configuration and the variable declarations. Seed corpora, files the program wrote, lie in
# fuzz/player/<target>/.
foreach(target shared_data config data_definitions)
  velmora_fuzzer(${target}_fuzzer
    CORPUS player/${target}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/player/${target}_fuzzer.cpp
    LIBS app pack_writer platform_headless)
endforeach()
