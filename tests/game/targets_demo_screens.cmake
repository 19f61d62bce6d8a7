# The demo's game screens other than the play screen, opened from the archives the build packs
# from demo/: the save and load screen, the message history, the hide screen and the gallery.
velmora_test(game_demo_screens_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/demo_screens/demo_screens_test.cpp
  LIBS test_game_screen_support test_golden_support raster_font_writer game decor_library text raster
       platform_headless)
add_dependencies(game_demo_screens_tests demo_data)
target_compile_definitions(game_demo_screens_tests PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}"
                           VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# Every way a save is loaded, with a save that cannot be read: the demo played whole and headless
# by the program, as its player plays it.
if(TARGET program)
  velmora_test(game_demo_load_failures_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/demo_screens/demo_load_failures_test.cpp
      ${CMAKE_SOURCE_DIR}/tests/program/demo_play.cpp
    LIBS test_game_support program app
    COST 40)
  add_dependencies(game_demo_load_failures_tests demo_data)
  target_compile_definitions(game_demo_load_failures_tests PRIVATE
                             VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()
