# Clipping, affine set-up, colour spaces and the pixel kernels.
velmora_test(raster_kernels_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kernel_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geometry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/affine_setup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/color_space_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/color_space_loop_forms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/blit_kernels_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rect_ops_test.cpp
  LIBS raster platform)
