# The 3D decors: the node decor, the stage and the picture decors.
velmora_test(scene3d_decor_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/decors3d_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stage3d_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture3d_test.cpp
  LIBS scene3d decor_library decor_core raster foundation platform test_script_support)
