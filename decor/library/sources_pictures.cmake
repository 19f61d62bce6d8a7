# The picture decors (CImageBase, CImage) and the colour decor that stages stand on.
target_sources(decor_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image.cpp)
