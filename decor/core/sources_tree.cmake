# The decor base class and tree, the root node with its action channels, the picture and surface
# bases, the update region and rectangle lists, the frame's redraw, and what every script scope
# of the tree shares.
target_sources(decor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/action.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decor_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decor_patterns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decor_redraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decor_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decor_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_redraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_decor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rect_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_scope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_text_scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface_decor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_region.cpp)
