# The map warp and blur picture effects and their commands.
target_sources(actions PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/blur_action.cpp
  ${CMAKE_CURRENT_LIST_DIR}/map_transform_action.cpp)
