# The scene flow: the scene-flow file's language, compiled and walked by the invisible screen that
# strings the scenes together.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/flow/scene_flow_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flow/scene_stage.cpp)
