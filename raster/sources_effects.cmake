# Screen transitions, mask wipes, blurs, warp grids and effects, recolouring and mask painters,
# and the quads of the 3D renderer.
target_sources(raster PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/transition_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitions_wipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitions_distort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitions_random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mask_wipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blur.cpp
  ${CMAKE_CURRENT_LIST_DIR}/warp_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/warp_grid_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/warp_effects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quads.cpp)
