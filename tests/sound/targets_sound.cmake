# Decoders over files written by the tests (Ogg Vorbis through libvorbisenc), the buffers on the
# captured mix of the headless device, the shared device and the application's keep-alive.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
velmora_test(sound_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/decoders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/buffers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/application_sound_test.cpp
  LIBS sound_app_link app PkgConfig::VORBISENC)
