# The computer's diagnosis: the probes behind one interface, the report "UserData/Info.txt", and
# the start-up check drawn with the font layer's monochrome glyphs.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/diagnosis_probes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagnosis_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_device_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mono_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_check.cpp)
target_link_libraries(app PRIVATE platform_fonts)
