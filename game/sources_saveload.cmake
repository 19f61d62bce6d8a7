# The save and load screen: the slots and their files, and the screen.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/saveload/save_slots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/saveload/save_load_stage.cpp)
target_link_libraries(game PRIVATE actions decor_library)
