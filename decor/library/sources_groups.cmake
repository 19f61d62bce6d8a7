# The decors that draw other decors: group buffers, masks, live copies and snapshots.
target_sources(decor_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/offscreen_decor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snapshot.cpp)
