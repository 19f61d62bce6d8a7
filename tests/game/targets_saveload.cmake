# The save and load screen: its slots, panels, questions, file operations, input and pictures.
velmora_test(game_saveload_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/saveload/save_load_stage_test.cpp
  LIBS test_game_screen_support test_golden_support decor_library actions raster platform_headless)
