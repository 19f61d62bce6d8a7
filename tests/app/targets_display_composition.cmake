# The input method's composition window over the real window under a private X server: what SDL
# is told in a stretched window and in full screen, and a screenshot compared with a golden.
# The window shots (read back from the X server, compared with goldens) serve the dialogs' test
# too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(X11 IMPORTED_TARGET x11)
pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)
if(TARGET platform_sdl AND X11_FOUND AND SDL2_FOUND)
  add_library(app_window_shots STATIC ${CMAKE_CURRENT_LIST_DIR}/display/window_shots.cpp)
  target_link_libraries(app_window_shots PUBLIC raster foundation test_golden_support
                        PRIVATE PkgConfig::X11 velmora_test_support)

  add_executable(app_composition_display_test
                 ${CMAKE_CURRENT_LIST_DIR}/display/composition_display_test.cpp)
  target_link_libraries(app_composition_display_test PRIVATE app platform_sdl app_window_shots
                        PkgConfig::SDL2 velmora_test_main GTest::gtest)
  add_test(NAME app_composition_display
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/display/run_display_test.sh $<TARGET_FILE:app_composition_display_test>)
  set_tests_properties(app_composition_display PROPERTIES COST 20)
endif()
