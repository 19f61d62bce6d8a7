# The controls on running stages: the focus navigator, the Button, the ButtonEx, the Slider and
# the Hit area, driven by scripts through the actions' commands.
velmora_test(decor_controls_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/control_scenes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/button_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/button_ex_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/focus_navigator_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/slider_test.cpp
  LIBS test_stage_support decor_library raster platform)
