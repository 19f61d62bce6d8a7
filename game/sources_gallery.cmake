# The gallery: its record, its definition files and the image view.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/gallery_definitions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gallery/image_view_stage.cpp)
target_link_libraries(game PUBLIC decor_core script_values
                           PRIVATE actions decor_library script_compiler raster)
