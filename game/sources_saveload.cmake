# The save and load screen: the slots and their files, the screen, and its way to the scene flow.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/saveload/save_slots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/saveload/save_load_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/saveload/scene_flow_link.cpp)
target_link_libraries(game PRIVATE actions decor_library)
