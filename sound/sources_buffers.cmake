# The sound buffers: the interface, the null and static buffers, the streams and their errors.
target_sources(sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sound_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/static_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream_buffer.cpp)
