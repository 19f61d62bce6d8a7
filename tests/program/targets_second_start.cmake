# A second start of the program on the same player's data, against a first copy run in the test.
if(TARGET velmora)
  velmora_test(program_second_start_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/second_start_test.cpp
    LIBS program pack_writer)
  add_dependencies(program_second_start_tests velmora)
  target_compile_definitions(program_second_start_tests
                             PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
endif()
