# Pixel operators, compositing loops, affine kernels, lines, curves and DrawImage.
velmora_test(raster_compositing_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kernel_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pixel_operator_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/component_modes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/blend_mode_quotients_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/affine_kernels_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/affine_smooth_forms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/layer_composite_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draw_image_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lines_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/draw_image_sheets_test.cpp
  LIBS raster platform test_golden_support)
