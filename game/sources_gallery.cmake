# The gallery: the screen with its CG mode, its record, its definition files, the image view and
# the music spectrum with the meter that reads it.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gallery/cg_gallery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_definitions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/image_view_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/spectrum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/music_gallery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/music_meter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/scene_gallery.cpp)
target_link_libraries(game PUBLIC decor_core script_values
                           PRIVATE actions decor_library script_compiler raster sound)
# The spectrum's Fourier transforms: the header at build time; the library is opened when the
# music room first needs it (dlopen), so a start does not load it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3 REQUIRED fftw3)
target_include_directories(game PRIVATE ${FFTW3_INCLUDE_DIRS})
target_link_libraries(game PRIVATE ${CMAKE_DL_LIBS})
