# Text styles, the font registry, raster fonts, system faces, glyph drawing and the glyph caches.
target_sources(text PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fonts/font_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts/gdi_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts/glyph_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts/glyph_cell_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts/glyph_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts/raster_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts/text_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts/text_style.cpp)
