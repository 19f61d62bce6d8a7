# The speech balloon: its shape and padding tables, outlines with tails, and painters.
target_sources(text PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_outline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_plain_shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_chamfered_shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_painters.cpp
  # Jittered, noise and shock, and periodic outlines.
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_jittered_shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_noise_shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_periodic_shapes.cpp
  # Star, burst, soft, splash, notched, ringed, stepped, cloud, thought and drop outlines.
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_star_shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_soft_shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_notched_shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/balloon/balloon_cloud_shapes.cpp)
# Shape name patterns match through the decor tree's wildcard; a failed mask is the decor
# library's "Graphic Error".
target_link_libraries(text PUBLIC decor_library decor_core)
