# The 3D script objects, controls and buttons, built on the templates of the 2D objects and
# controls (their headers include the decor library's).
target_sources(scene3d PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/object3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button3d.cpp)
target_link_libraries(scene3d PUBLIC decor_library)
