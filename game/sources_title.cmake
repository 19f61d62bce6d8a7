# The title screen: the opening, the title menu and the screens it starts.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/title/title_stage.cpp)
# The gallery the title calls plays its music through the sound system's channels.
target_link_libraries(game PRIVATE sound_system)
