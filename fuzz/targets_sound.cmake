# The sound file readers of our own: WAVE and AVI, and the loop definitions. Seed corpora lie in
# fuzz/sound/<format>/.
foreach(format wave avi)
  velmora_fuzzer(${format}_decoder_fuzzer
    CORPUS sound/${format}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound/${format}_decoder_fuzzer.cpp
    LIBS sound)
endforeach()

velmora_fuzzer(loop_definition_fuzzer
  CORPUS sound/loop_definition
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound/loop_definition_fuzzer.cpp
  LIBS sound_system platform_headless)

# The Ogg Vorbis decoder: our look at the stream's last page before vorbisfile reads it.
velmora_fuzzer(ogg_decoder_fuzzer
  CORPUS sound/ogg
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound/ogg_decoder_fuzzer.cpp
  LIBS sound)
