# The in-game play screen: the scene and its layout in two sub-stages, and the reading rules.
target_sources(game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/play/play_stage.cpp)
target_sources(game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/play/reading_modes.cpp)
target_link_libraries(game PRIVATE actions decor_library)
# The play screen's menus, confirmations, quick saves and the pictures it takes of itself.
target_sources(game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/play/play_menus.cpp)
target_sources(game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/play/quick_save.cpp)
target_sources(game PRIVATE ${CMAKE_CURRENT_LIST_DIR}/play/play_captures.cpp)
