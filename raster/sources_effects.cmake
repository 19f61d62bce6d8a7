# Screen transitions, mask wipes, blurs, warp grids and effects, recolouring and mask painters,
# and the quads of the 3D renderer.
target_sources(raster PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/transition_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitions_wipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitions_distort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitions_random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mask_wipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blur.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blur_lines_sse2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blur_lines_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/warp_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/warp_grid_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/warp_effects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quads.cpp)
# The transition renderer's masked copies, selects and rows of marks are written to be vectorised
# by the compiler; the default -O2 cost model refuses loops that need an overlap check first. They
# are compiled alone with every compiler, so that the other sources meet in the same batches.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/transition_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitions_random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transitions_wipe.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(
    ${CMAKE_CURRENT_LIST_DIR}/transition_renderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transitions_random.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transitions_wipe.cpp
    PROPERTIES COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic")
endif()
# The blur's line walkers pass lane vectors between functions internal to their file; the ABI
# note about such vectors concerns calls across files, which never happen.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/blur_lines_sse2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blur_lines_avx2.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-psabi)
