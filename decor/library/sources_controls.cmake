# The controls: the control base with its focus and group registration, the Button and the Hit
# area.
target_sources(decor_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/controls/button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/controls/hit.cpp)
