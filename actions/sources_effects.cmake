# The picture effects and the commands that build them, and the Create commands of the plain,
# picture and shape decors.
target_sources(actions PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/picture_create_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transform_action.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transit_action.cpp)
