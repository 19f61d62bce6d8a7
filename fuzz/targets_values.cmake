# The tokenizers, the token-file loader, the reader of serialised values, the literal reader and
# the direct save readers. Seed corpora lie in fuzz/values/<target>/.
foreach(target tokenizer token_file value literal save_reader)
  velmora_fuzzer(${target}_fuzzer
    CORPUS values/${target}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/values/${target}_fuzzer.cpp
    LIBS script_values platform_headless
    CORPUS values/${target})
endforeach()
