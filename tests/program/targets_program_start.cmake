# The program as it starts: its window module, the libraries a headless start loads, and stop
# signals in its first instants.
# The window's module as the program opens it: without a display the start fails only for the
# want of a desktop, so the module loaded and every symbol it takes from the program resolved.
# A headless start loads neither the module nor the libraries it brings.
if(TARGET velmora)
  add_test(NAME program_window_module
           COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                   $<TARGET_FILE:velmora> --data ${CMAKE_BINARY_DIR}
                   --user-data ${CMAKE_CURRENT_BINARY_DIR}/window_module/UserData)
  set_tests_properties(program_window_module PROPERTIES
                       PASS_REGULAR_EXPRESSION "cannot open the window: no desktop session")
  add_test(NAME program_headless_libraries
           COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=libs
                   $<TARGET_FILE:velmora> --data ${CMAKE_BINARY_DIR}
                   --user-data ${CMAKE_CURRENT_BINARY_DIR}/headless_libraries/UserData
                   --headless --frames 1)
  set_tests_properties(program_headless_libraries PROPERTIES
                       FAIL_REGULAR_EXPRESSION "velmora-sdl|libSDL2|libasound|libX11|libstb|libfftw3")
endif()

# Stop signals sent to the program as players start it: in the first instants of a start, and to
# a headless run whose writes of the player's files fail.
if(TARGET velmora)
  velmora_test(program_early_stop_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/early_stop_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/signal_reports_test.cpp
    COST 50)
  add_dependencies(program_early_stop_tests velmora demo_data)
  target_compile_definitions(program_early_stop_tests PRIVATE
                             VELMORA_PROGRAM="$<TARGET_FILE:velmora>"
                             VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()
