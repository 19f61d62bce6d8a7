# The record of a run, the command line and the session; the one wiring of the engine's
# libraries; the program run whole on small games of the tests' own.
velmora_test(program_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/raster/picture_fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_record_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_libraries_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_run_test.cpp
  LIBS program engine_wiring decor_core script_compiler raster pack_writer effect_pictures)

# The program velmora run whole on the demo's data: the recorded run replayed to its golden
# hashes, and the real window under Xvfb.
if(TARGET program)
  velmora_test(program_demo_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/demo_run_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/demo_play.cpp
    LIBS program test_golden_support
    COST 30)
  add_dependencies(program_demo_tests demo_data)
  target_compile_definitions(program_demo_tests PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()

# The real window: the program started under a private X server (the shell's display script)
# and compared with its headless frame; the pointer helpers of the harness need XTEST.
find_package(PkgConfig REQUIRED)
pkg_check_modules(X11 IMPORTED_TARGET x11)
pkg_check_modules(XTST IMPORTED_TARGET xtst)
if(TARGET velmora AND X11_FOUND AND XTST_FOUND)
  add_library(x_window_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/display/x_window_harness.cpp)
  target_link_libraries(x_window_harness PUBLIC raster foundation PkgConfig::X11 PkgConfig::XTST
                        PRIVATE velmora_test_support)
  target_compile_definitions(x_window_harness PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")

  add_executable(program_display_test ${CMAKE_CURRENT_LIST_DIR}/display/demo_window_test.cpp)
  target_link_libraries(program_display_test PRIVATE x_window_harness velmora_test_main
                        velmora_test_support GTest::gtest)
  target_compile_definitions(program_display_test PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}"
                             VELMORA_GOLDENS="${CMAKE_CURRENT_LIST_DIR}/goldens")
  add_dependencies(program_display_test velmora demo_data)
  # Three entries, each on its own X server, so that they can run side by side: the window
  # against the headless frames, the menus under the keyboard and the mouse, and a window's
  # record replayed headless.
  set(menu_tests
      "DemoWindow.AltLetter*:DemoWindow.MenusAnswer*:DemoWindow.MenuTitles*:DemoWindow.AltCThenC*")
  add_test(NAME program_display
           COMMAND ${CMAKE_SOURCE_DIR}/tests/app/display/run_display_test.sh $<TARGET_FILE:program_display_test>
                   "--gtest_filter=-${menu_tests}:*RecordedDemoWindow.*")
  set_tests_properties(program_display PROPERTIES COST 70)
  add_test(NAME program_display_menus
           COMMAND ${CMAKE_SOURCE_DIR}/tests/app/display/run_display_test.sh $<TARGET_FILE:program_display_test>
                   "--gtest_filter=${menu_tests}")
  set_tests_properties(program_display_menus PROPERTIES COST 110)
  add_test(NAME program_display_record
           COMMAND ${CMAKE_SOURCE_DIR}/tests/app/display/run_display_test.sh $<TARGET_FILE:program_display_test>
                   "--gtest_filter=*RecordedDemoWindow.*")
  set_tests_properties(program_display_record PROPERTIES COST 120)

  # The recorded demo play replayed in the window, stopped after each frame of a line change and
  # compared with the picture the headless replay presents at that frame.
  add_executable(program_replay_display_test
                 ${CMAKE_CURRENT_LIST_DIR}/display/replay_window_test.cpp)
  target_link_libraries(program_replay_display_test PRIVATE x_window_harness program
                        velmora_test_main velmora_test_support GTest::gtest)
  target_compile_definitions(program_replay_display_test PRIVATE
                             VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}"
                             VELMORA_GOLDENS="${CMAKE_CURRENT_LIST_DIR}/goldens")
  add_dependencies(program_replay_display_test velmora demo_data)
  add_test(NAME program_replay_display
           COMMAND ${CMAKE_SOURCE_DIR}/tests/app/display/run_display_test.sh $<TARGET_FILE:program_replay_display_test>)
  set_tests_properties(program_replay_display PROPERTIES COST 105)

  # The demo's ButtonEx scene as a game's title, driven by the pointer and compared with the
  # replay of its record.
  add_executable(program_button_display_test
                 ${CMAKE_CURRENT_LIST_DIR}/display/button_ex_window_test.cpp)
  target_link_libraries(program_button_display_test PRIVATE x_window_harness pack_writer
                        test_script_support
                        velmora_test_main velmora_test_support GTest::gtest)
  target_compile_definitions(program_button_display_test PRIVATE
                             VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(program_button_display_test velmora)
  add_test(NAME program_button_display
           COMMAND ${CMAKE_SOURCE_DIR}/tests/app/display/run_display_test.sh $<TARGET_FILE:program_button_display_test>)
  set_tests_properties(program_button_display PROPERTIES COST 25)

  # The demo's name box as a game's title: typed on the keyboard through SDL's text input and
  # compared with the replay of its record.
  add_executable(program_edit_display_test ${CMAKE_CURRENT_LIST_DIR}/display/edit_window_test.cpp)
  target_link_libraries(program_edit_display_test PRIVATE x_window_harness pack_writer
                        test_script_support velmora_test_main velmora_test_support GTest::gtest)
  target_compile_definitions(program_edit_display_test PRIVATE
                             VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(program_edit_display_test velmora)
  add_test(NAME program_edit_display
           COMMAND ${CMAKE_SOURCE_DIR}/tests/app/display/run_display_test.sh $<TARGET_FILE:program_edit_display_test>)
  set_tests_properties(program_edit_display PROPERTIES COST 20)
endif()

# The program on damaged copies of the demo's data, and the ways a run ends and saves the
# player's share variables.
if(TARGET program)
  velmora_test(program_end_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/damaged_data_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/session_end_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/demo_play.cpp
      ${CMAKE_CURRENT_LIST_DIR}/long_flow_game.cpp
    LIBS program app pack_writer)
  add_dependencies(program_end_tests demo_data)
  target_compile_definitions(program_end_tests PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()

# SIGTERM to the program in its real window, under the private X server, on the demo and during
# a long scene flow; the X server killed under the running program (on a server of the test's
# own); its window destroyed by another program; the same during the start-up check; the window
# manager's view of the window's size lock; a window manager that leaves the window's map requests
# unanswered.
if(TARGET x_window_harness)
  add_executable(program_terminate_display_test
                 ${CMAKE_CURRENT_LIST_DIR}/display/terminate_window_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/display/display_loss_window_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/display/startup_check_window_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/display/size_lock_window_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/display/map_request_window_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/long_flow_game.cpp)
  target_link_libraries(program_terminate_display_test PRIVATE x_window_harness pack_writer
                        velmora_test_main velmora_test_support GTest::gtest)
  target_compile_definitions(program_terminate_display_test PRIVATE
                             VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
  add_dependencies(program_terminate_display_test velmora demo_data)
  add_test(NAME program_terminate_display
           COMMAND ${CMAKE_SOURCE_DIR}/tests/app/display/run_display_test.sh $<TARGET_FILE:program_terminate_display_test>)
  set_tests_properties(program_terminate_display PROPERTIES COST 40)
endif()

# The demo's sound: the headless capture of its first seconds against a golden hash, and the
# theme's pitch measured from it.
if(TARGET program)
  velmora_test(program_demo_sound_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/demo_sound_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/demo_play.cpp
    LIBS program test_golden_support)
  add_dependencies(program_demo_sound_tests demo_data)
  target_compile_definitions(program_demo_sound_tests PRIVATE
                             VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()
