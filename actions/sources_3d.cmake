# The 3D actions, the alignment of 3D images and the Create commands of the 3D decors.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/actions3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/create3d_commands.cpp)
target_link_libraries(actions PRIVATE scene3d)
