# The player's files through a kill of the program in the middle of the recorded play: its own
# program, since it stands in for the C library's flush to watch and kill the program's writes.
if(TARGET program)
  velmora_test(program_killed_play_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/killed_play_test.cpp
    LIBS program
    COST 120)
  add_dependencies(program_killed_play_tests demo_data)
  target_compile_definitions(program_killed_play_tests PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()
