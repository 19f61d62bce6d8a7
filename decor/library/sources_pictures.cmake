# The picture decors (CImageBase, CImage), the colour and window decors, and the number, outline
# and frame decors built from them.
target_sources(decor_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outline_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_decor.cpp)
