# Pixel operators and blend modes, compositing loops, affine kernels, lines, curves and DrawImage.
target_sources(raster PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pixel_operator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blend_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layer_composite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/affine_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_primitives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_fill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/draw_image.cpp)
# The blend-mode and affine row loops are written to be vectorised by the compiler in their wide
# (AVX2) builds; the default -O2 cost model refuses loops that need an overlap check first. The
# blend modes' exact float quotients are computed on both sides of a select, which the compiler
# does only when it may assume that float division raises no trap (the program never enables
# one); the results are the same. They are compiled alone with every compiler, so that the other
# sources meet in the same batches.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/affine_kernels.cpp ${CMAKE_CURRENT_LIST_DIR}/blend_modes.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(
    ${CMAKE_CURRENT_LIST_DIR}/affine_kernels.cpp
    PROPERTIES COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic")
  set_source_files_properties(
    ${CMAKE_CURRENT_LIST_DIR}/blend_modes.cpp
    PROPERTIES COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic;-fno-trapping-math")
endif()
