# The shell's periphery: the stages' system functions, the engine application's window messages
# with the window menu and its commands, the settings dialog's page model and the text viewer.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/system_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/application_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_dialog.cpp)
