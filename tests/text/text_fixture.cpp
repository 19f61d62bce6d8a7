/*
 * Writes the definition pack, reduces fatal reports to captions and resets the text library's
 * global state around each test.
 */
#include "tests/text/text_fixture.h"

#include "platform/headless/headless_platform.h"
#include "tests/fatal_reports.h"
#include "text/fonts/glyph_cache.h"
#include "text/fonts/text_services.h"

namespace text_fixture {

void WriteSystemPack(const velmora_test::CPackMembers& members) {
  // Raster fonts are read as streams, which take a member as stored.
  velmora_test::WriteScriptPack("System", members, false);
}

std::vector<std::string> FatalCaptions(const std::function<void()>& action) {
  std::vector<std::string> captions;
  // Cuts at the last space, so "Script Error X" gives "Script Error"; a report without a space
  // stays whole.
  for (const std::string& report : velmora_test::FatalReports(action))
    captions.push_back(report.substr(0, report.rfind(' ')));
  return captions;
}

void CTextTest::SetUp() {
  platform::headless::InstallHeadless();
  ClearTextLibrary();
  // Set before DetectLargeMemory, so that detection sees 0 instead of the real machine's memory.
  SetPhysicalMemoryProbe([]() -> uint64_t { return 0; });
  DetectLargeMemory();
}

void CTextTest::TearDown() {
  ClearTextLibrary();
  SetPhysicalMemoryProbe(nullptr);
}

}  // namespace text_fixture
