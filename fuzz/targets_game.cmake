# The readers of the game's player files (Key.dat, Passage.dat, the save files, VLConfig.ini,
# Gallery.dat), of its definition files (Voice.def, Save.def, the gallery's three) and the
# compiler of its scene flow (Scene.ssc). Seed corpora, files the program wrote or the demo's
# own, lie in fuzz/game/<target>/.
foreach(target key_map pass_data play_file voice_table save_definition game_config gallery_record
        gallery_definitions scene_flow)
  velmora_fuzzer(${target}_fuzzer
    CORPUS game/${target}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/${target}_fuzzer.cpp
    LIBS game pack_writer platform_headless)
endforeach()
