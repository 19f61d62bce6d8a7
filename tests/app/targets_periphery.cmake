# The shell's periphery: the system functions, the window menu and its commands, the settings
# dialog's page model and the text viewer, driven headless.
velmora_test(app_periphery_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/periphery/system_functions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/periphery/window_menu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/periphery/settings_dialog_test.cpp
  LIBS app test_stage_support)
