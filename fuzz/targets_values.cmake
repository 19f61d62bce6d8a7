# The tokenizers, the token-file loader and the reader of serialised values. Seed corpora lie in
# fuzz/values/<target>/.
foreach(target tokenizer token_file value)
  velmora_fuzzer(${target}_fuzzer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/values/${target}_fuzzer.cpp
    LIBS script_values platform
    CORPUS values/${target})
endforeach()
