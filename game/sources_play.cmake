# The in-game play screen: the sub-stages that run the scene and its layout.
target_sources(game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/play/game_sub_stage.cpp)
target_sources(game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/play/play_stage.cpp)
target_sources(game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/play/reading_modes.cpp)
target_link_libraries(game PRIVATE actions decor_library)
