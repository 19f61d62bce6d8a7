target_sources(foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/math2d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/math3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/easing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stored_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instance_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instance_number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_volume.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/huge_page_blocks.cpp)
