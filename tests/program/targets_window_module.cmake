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
                       FAIL_REGULAR_EXPRESSION "velmora-sdl|libSDL2|libasound|libX11|libstb")
endif()
