# Animation definition files, their registry and the animation decors. Definitions are read
# with the positional literal reader of the script compiler.
target_sources(decor_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/animation/animation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation/animation_definition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animation/animation_registry.cpp)
target_link_libraries(decor_library PRIVATE script_compiler)
