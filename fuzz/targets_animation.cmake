# The reader of animation definition files, beside a picture its statements may name. Seeds lie
# in fuzz/animation/definitions/.
velmora_fuzzer(animation_definition_fuzzer
  CORPUS animation/definitions
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/animation/animation_definition_fuzzer.cpp
  LIBS decor_library pack_writer platform_headless)
