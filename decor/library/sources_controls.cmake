# The controls: the control base with its focus and group registration, the Button, the Button
# with its own state pictures, the Slider, the Edit box and the Hit area; the opacity tween the state pictures
# fade with.
target_sources(decor_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/controls/button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/button_ex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/hit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opaque_action.cpp)
