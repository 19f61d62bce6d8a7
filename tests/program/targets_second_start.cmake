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

# The same in the real window under a private X server: the first window stays mapped and focused.
if(TARGET x_window_harness)
  add_executable(program_second_start_window_test
                 ${CMAKE_CURRENT_LIST_DIR}/display/second_start_window_test.cpp)
  target_link_libraries(program_second_start_window_test PRIVATE x_window_harness
                        velmora_test_main velmora_test_support GTest::gtest)
  target_compile_definitions(program_second_start_window_test PRIVATE
                             VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
  add_dependencies(program_second_start_window_test velmora demo_data)
  add_test(NAME program_second_start_window
           COMMAND ${CMAKE_SOURCE_DIR}/tests/app/display/run_display_test.sh
                   $<TARGET_FILE:program_second_start_window_test>)
  set_tests_properties(program_second_start_window PROPERTIES COST 15)
endif()
