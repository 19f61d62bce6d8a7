# The record of a run, the command line and the session; the one wiring of the engine's
# libraries; the program run whole on small games of the tests' own.
velmora_test(program_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/run_record_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_libraries_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_run_test.cpp
  LIBS program engine_wiring decor_core script_compiler pack_writer)

# The program velmora run whole on the demo's data: the recorded run replayed to its golden
# hashes, and the real window under Xvfb.
if(TARGET program)
  velmora_test(program_demo_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo_run_test.cpp
    LIBS program)
  add_dependencies(program_demo_tests demo_data)
  target_compile_definitions(program_demo_tests PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()

# The real window: the program started under a private X server (the shell's display script)
# and compared with its headless frame.
find_package(PkgConfig REQUIRED)
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(TARGET velmora AND X11_FOUND)
  add_executable(program_display_test ${CMAKE_CURRENT_LIST_DIR}/display/demo_window_test.cpp)
  target_link_libraries(program_display_test PRIVATE raster foundation PkgConfig::X11 velmora_test_main
                        velmora_test_support GTest::gtest)
  target_compile_definitions(program_display_test PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>"
                             VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
  add_dependencies(program_display_test velmora demo_data)
  add_test(NAME program_display
           COMMAND ${CMAKE_SOURCE_DIR}/tests/app/display/run_display_test.sh $<TARGET_FILE:program_display_test>)
  set_tests_properties(program_display PROPERTIES TIMEOUT 120)
endif()
