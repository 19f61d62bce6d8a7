# The window menu and the settings dialog drawn over the real window under a private X server:
# screenshots compared with goldens. One ctest test; it starts and stops the servers itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(X11 IMPORTED_TARGET x11)
pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)
if(TARGET platform_sdl AND X11_FOUND)
  add_executable(app_dialogs_display_test ${CMAKE_CURRENT_LIST_DIR}/display/dialogs_display_test.cpp)
  target_link_libraries(app_dialogs_display_test PRIVATE game app platform_sdl app_window_shots PkgConfig::X11 PkgConfig::SDL2 velmora_test_main test_golden_support
                        GTest::gtest)
  target_compile_definitions(app_dialogs_display_test PRIVATE VELMORA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests")
  add_test(NAME app_dialogs_display
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/display/run_display_test.sh $<TARGET_FILE:app_dialogs_display_test>)
  set_tests_properties(app_dialogs_display PROPERTIES COST 60)
endif()
