# The scale, angle, colour and tempo tweens and the commands of the five tweens.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tween_actions.cpp)
