# The program velmora run whole on the demo's data: the recorded run replayed to its golden
# hashes, and the real window under Xvfb.
if(TARGET game)
  velmora_test(game_program_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo_run_test.cpp
    LIBS game)
  add_dependencies(game_program_tests demo_data)
  target_compile_definitions(game_program_tests PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()
