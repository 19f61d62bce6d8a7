#include "text/text_library.h"

#include "decor/core/library_lifetime.h"
#include "decor/library/controls/edit_text.h"
#include "text/balloon/balloon_tables.h"
#include "text/decors/dynamic_text_edit.h"
#include "text/fonts/glyph_cache.h"
#include "text/fonts/text_services.h"

namespace {

class CTextShellLink final : public CTextLibraryLink {
 public:
  // The balloons' padding file is read first of the text library's definition files.
  void LoadSystemDefinitions() override { LoadBalloonAndTextDefinitions(); }
  void DetectLargeMemory() override { ::DetectLargeMemory(); }
  void ClearCaches() override { ClearTextLibrary(); }
};

}  // namespace

void InstallText() {
  static CTextShellLink link;
  SetTextLibraryLink(&link);
  SetEditTextService(&DynamicTextEditService());
}
