# The player's data: configuration and key map, the already-read record, save files and the save
# definitions, the message log and its layout, the voice table.
velmora_test(game_data_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/data/game_config_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data/key_map_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data/pass_data_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data/play_data_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data/player_scramblers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data/message_log_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data/definitions_test.cpp
  LIBS game test_game_support test_script_support platform_headless)

# The key map from SDL's scan codes, through the SDL backend's table.
if(TARGET platform_sdl)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED sdl2)
  velmora_test(game_key_map_sdl_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/data/key_map_sdl_test.cpp
    LIBS game platform_sdl)
  target_include_directories(game_key_map_sdl_tests SYSTEM PRIVATE ${SDL2_INCLUDE_DIRS})
endif()
