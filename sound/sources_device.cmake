# The shared device, the keep-alive sound, the mixer query, and the application's link to them.
target_sources(sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sound_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_device_link.cpp)
