# The sound files: RIFF WAVE, Ogg Vorbis (libvorbisfile) and the audio of AVI files.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
target_sources(sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sound_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ogg_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avi_decoder.cpp)
target_link_libraries(sound PRIVATE PkgConfig::VORBISFILE)
