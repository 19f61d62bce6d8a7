# The sound file readers of our own: WAVE and AVI. Seed corpora lie in fuzz/sound/<format>/.
foreach(format wave avi)
  velmora_fuzzer(${format}_decoder_fuzzer
    CORPUS sound/${format}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound/${format}_decoder_fuzzer.cpp
    LIBS sound)
endforeach()
