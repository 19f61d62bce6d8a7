# Pixel operators and blend modes, compositing loops, affine kernels, lines, curves and DrawImage.
target_sources(raster PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pixel_operator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blend_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layer_composite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/affine_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_primitives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_fill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_image.cpp)
# The blend-mode and affine row loops are written to be vectorised by the compiler in their wide
# (AVX2) builds; the default -O2 cost model refuses loops that need an overlap check first.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(
    ${CMAKE_CURRENT_LIST_DIR}/blend_modes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/affine_kernels.cpp
    PROPERTIES COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic")
endif()
