# Clipping, affine set-up, colour spaces and the pixel kernels (plain, 128-bit and 256-bit loops).
target_sources(raster PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/affine_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_space.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_switches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blit_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blit_kernels_plain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blit_kernels_sse2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blit_kernels_avx2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/add_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bilinear.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rect_ops.cpp)
# The loop files pass lane vectors wider than a register between functions internal to their file;
# the ABI note about such vectors concerns calls across files, which never happen.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/blit_kernels_plain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blit_kernels_sse2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blit_kernels_avx2.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-psabi)
