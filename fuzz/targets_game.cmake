# The readers of the game's player files (Key.dat, Passage.dat, the save files) and of its two
# definition files (Voice.def and Save.def). Seed corpora, files the program wrote,
# lie in fuzz/game/<target>/.
foreach(target key_map passage play_file voice_table save_definition)
  velmora_fuzzer(${target}_fuzzer
    CORPUS game/${target}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/${target}_fuzzer.cpp
    LIBS game pack_writer platform_headless)
endforeach()
