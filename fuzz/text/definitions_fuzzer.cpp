// Feeds outside text to the readers of "System\Font.def" and "System\TextStyle.def": the first
// byte chooses the font file alone (bit 0 clear) or a fixed font file and the input as the
// style file (bit 0 set). Every input must end in tables or a fatal box (an exception on the
// headless platform).

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/exception.h"
#include "fuzz/text/system_pack.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/text_services.h"
#include "text/fonts/text_style.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 8192) return 0;
  const bool styles = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ClearTextLibrary();
  if (styles) {
    fuzz_support::WriteSystemPack(
        {{"Font.def", "\"G\", \"System\", \"G\"\r\n\"R\", \"Custom\", \"r.fnt\""},
         {"TextStyle.def", text}});
  } else {
    fuzz_support::WriteSystemPack({{"Font.def", text}});
  }
  try {
    LoadTextDefinitions();
    if (const CTextStyleEntry* entry = CTextStyleTable::Find("A")) {
      CTextStyle style;
      entry->ApplyTo(style, 0.5);
    }
  } catch (const CException&) {
  }
  ClearTextLibrary();
  return 0;
}
