# The sound system: sound objects, channels, the four channel groups, channel specs and the
# sound actions. A library of its own above the application, which it listens to.
add_library(sound_system STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sound_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_group.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/channel_spec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_commands.cpp)
target_link_libraries(sound_system PUBLIC sound app decor_core script_compiler script_values
  foundation platform)
