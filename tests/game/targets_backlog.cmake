# The message history: the log's node and entry tops, the slider and the paging buttons, the keys,
# the wheel and the opening frame.
velmora_test(game_backlog_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/backlog/backlog_stage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/backlog/backlog_scene.cpp
    ${CMAKE_SOURCE_DIR}/tests/decor/library/control_scenes.cpp
  LIBS test_game_screen_support test_golden_support raster_font_writer decor_library text raster
       platform_headless)
