// Feeds outside text to the markup reader in both dialects: the first byte chooses the Text
// decor's (bit 0 clear) or the DynamicText decor's (bit 0 set), and the script version 200
// (bit 1 set) or 500; bit 2 splits the DynamicText's markup into two pieces at its middle. What
// parses is written back (the Text decor's log, the DynamicText's export) and the written markup
// read again. Every input must end in elements or a fatal box (an exception on the headless
// platform).

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/exception.h"
#include "platform/headless/headless_platform.h"
#include "text/decors/dynamic_text.h"
#include "text/decors/text.h"

namespace {

void ParseText(const std::string& markup, int version) {
  CText text(0, 0, 0, 0, 0, markup);
  text.SetSpaceKind(version);
  text.SetVoice("id", CFilePath(), 3, false, 1.0f, 0.0f, 1.0f);
  text.ParseMarkup(true);
  CText again(0, 0, 0, 0, 0, text.BuildLogMarkup());
  again.SetSpaceKind(version);
  again.ParseMarkup(true);
}

void ParseDynamicText(const std::string& markup, int version, bool split) {
  CDynamicText text(0, 0, 0, 0, 0);
  text.SetSpaceKind(version);
  if (split) {
    const size_t half = markup.size() / 2;
    text.ParseMarkup(markup.substr(0, half), text.GetCurrentStyle(), false);
    text.ParseMarkup(markup.substr(half), text.GetCurrentStyle(), true);
  } else {
    text.ParseMarkup(markup, text.GetCurrentStyle(), true);
  }
  const std::string written = text.ExportMarkup(0, static_cast<int>(text.GetElements().size()));
  CDynamicText again(0, 0, 0, 0, 0);
  again.SetSpaceKind(version);
  again.ParseMarkup(written, again.GetCurrentStyle(), true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  static const bool installed = [] {
    platform::headless::InstallHeadless();
    return true;
  }();
  (void)installed;
  const int version = (data[0] & 2) != 0 ? 200 : 500;
  const std::string markup(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    if ((data[0] & 1) == 0) {
      ParseText(markup, version);
    } else {
      ParseDynamicText(markup, version, (data[0] & 4) != 0);
    }
  } catch (const CException&) {
  }
  return 0;
}
