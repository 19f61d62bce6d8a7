/*
 * Loads the font and text style definitions, and empties the registries and caches built from
 * them.
 */
#include "text/fonts/text_services.h"

#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/glyph_cache.h"
#include "text/fonts/raster_font.h"
#include "text/fonts/text_style.h"

void LoadTextDefinitions() {
  const CFilePath fonts("System\\Font.def");
  // The registered fonts are dropped only once the new file passes the check; otherwise they stay
  // in use.
  if (CheckArchiveMember(fonts) == 0) {
    ClearFontRegistry();
    LoadFontDefinitions(fonts);
  }
  const CFilePath styles("System\\TextStyle.def");
  if (CheckArchiveMember(styles) == 0) CTextStyleTable::Load(styles);
}

void ClearTextLibrary() {
  CGlyphCache::Clear();
  ClearFontRegistry();
  ClearRasterFonts();
  CTextStyleTable::Clear();
}
