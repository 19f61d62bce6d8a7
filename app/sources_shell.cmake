# The window application and its listener chain, the main window, the display-mode screen, the
# key filter, the mouse-state tracker and the cursor functions.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/window_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_filters.cpp)
