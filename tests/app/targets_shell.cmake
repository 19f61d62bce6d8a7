# The shell: configuration, window application, main window, screen, input filters.
velmora_test(app_shell_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/system_config_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_app_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_filters_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp
  LIBS app)

# The engine application and its frame loop.
velmora_test(app_engine_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/application_test.cpp
  LIBS app)
