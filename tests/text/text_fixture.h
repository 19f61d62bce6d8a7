#pragma once
// What the font and glyph suites share: the definition files in the "System" pack, the
// captions of the fatal boxes a load ends with, and a clean text library around every test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/script_packs.h"

namespace text_fixture {

// Writes "System.dat" with the members (Font.def, TextStyle.def, raster fonts), stored as they
// are.
void WriteSystemPack(const velmora_test::CPackMembers& members);

// The captions of the boxes a fatal action shows ("Sintax Error", "Script Error").
std::vector<std::string> FatalCaptions(const std::function<void()>& action);

// Empties the registry, styles, raster fonts and glyph cache before and after each test, on a
// machine with the large-memory flag off.
class CTextTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace text_fixture
