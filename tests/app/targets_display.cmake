# The real window under a private X server (Xvfb with openbox): screenshots compared with the
# picture. One ctest test; it starts and stops the servers itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(TARGET platform_sdl AND X11_FOUND)
  add_executable(app_display_test ${CMAKE_CURRENT_LIST_DIR}/display/display_test.cpp)
  target_link_libraries(app_display_test PRIVATE app platform_sdl PkgConfig::X11 velmora_test_main
                        velmora_test_support GTest::gtest)
  add_test(NAME app_display
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/display/run_display_test.sh $<TARGET_FILE:app_display_test>)
  set_tests_properties(app_display PROPERTIES COST 10)
endif()
