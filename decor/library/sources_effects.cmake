# The effect decor and its workers: sprite swarms, the sprite-sheet fall, rain, pixel filters and
# noise, and the warped picture scenes.
target_sources(decor_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/effects/effect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effects/effect_worker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effects/fall_effect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effects/filter_effects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effects/rain_effects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effects/swarm_effects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effects/warp_scene_effects.cpp)
