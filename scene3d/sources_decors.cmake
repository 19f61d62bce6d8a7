# The 3D decors: the node decor, the stage and the decors that build models.
target_sources(scene3d PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/node3d_decor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation3d.cpp)
target_link_libraries(scene3d PUBLIC decor_core script_values PRIVATE decor_library script_compiler)
