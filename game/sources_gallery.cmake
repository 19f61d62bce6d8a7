# The gallery: the screen with its CG mode, its record, its definition files, the image view and
# the music spectrum.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gallery/cg_gallery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_definitions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/image_view_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/spectrum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/music_gallery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/scene_gallery.cpp)
target_link_libraries(game PUBLIC decor_core script_values
                           PRIVATE actions decor_library script_compiler raster sound)
# The spectrum's Fourier transforms.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
target_link_libraries(game PRIVATE PkgConfig::FFTW3)
