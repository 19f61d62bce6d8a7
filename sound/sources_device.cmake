# The shared device, the keep-alive sound and the mixer query.
target_sources(sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sound_device.cpp)
