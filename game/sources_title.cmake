# The title screen: the opening, the title menu and the screens it starts.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/title/title_stage.cpp)
# The title calls the gallery, whose music needs the sound system's channels.
target_link_libraries(game PRIVATE sound_system)
