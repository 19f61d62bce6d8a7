// The font layer over the IPA faces: which file a face is, its metrics and pitch, the emphasis,
// and vertical text (single-byte characters turned, double-byte ones upright in the forms the
// face's 'vert' substitution gives, as HarfBuzz's vertical shaping gives them).

#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <vector>

#include "platform/fonts.h"
#include "platform/sjis_conversion.h"

namespace {

using platform::CFont;
using platform::FontRequest;

std::unique_ptr<CFont> Make(const char* utf8Face, int height, int weight = 400) {
  FontRequest request;
  request.face = platform::ShiftJisFromUtf8(utf8Face);
  request.height = height;
  request.weight = weight;
  auto font = CFont::Create(request);
  EXPECT_NE(font, nullptr) << utf8Face;
  return font;
}

// A picture the text is drawn into, 1 where there is ink.
struct CInk {
  int width;
  int height;
  std::vector<uint32_t> pixels;
  CInk(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  platform::PixelTarget Target() { return {pixels.data(), width, height, width}; }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int Count() const {
    int count = 0;
    for (uint32_t pixel : pixels) count += pixel != 0;
    return count;
  }
};

CInk Draw(CFont& font, int width, int height, int x, int y, const char* utf8) {
  CInk ink(width, height);
  font.DrawText(ink.Target(), x, y, platform::ShiftJisFromUtf8(utf8), 1);
  return ink;
}

}  // namespace

TEST(FontLayerTest, FacesAndFiles) {
  EXPECT_EQ(platform::FindFamilyFile("IPAGothic"), platform::kIpaGothicFile);
  EXPECT_EQ(platform::FindFamilyFile("No Such Family"), "");
  struct Case {
    const char* face;
    const char* family;
  };
  constexpr Case kCases[] = {{"ＭＳ ゴシック", "IPAGothic"},
                             {"ＭＳ 明朝", "IPAMincho"},
                             {"ＭＳ Ｐゴシック", "IPAPGothic"},
                             {"ＭＳ Ｐ明朝", "IPAPMincho"},
                             {"Arial", "IPAGothic"}};
  for (const Case& c : kCases)
    EXPECT_STREQ(platform::FamilyForFace(platform::ShiftJisFromUtf8(c.face)), c.family) << c.face;
  const auto faces = platform::EnumerateFaces();
  ASSERT_EQ(faces.size(), 8u);
  EXPECT_TRUE(faces[0].fixedPitch);
  EXPECT_FALSE(faces[2].fixedPitch);
  EXPECT_EQ(faces[4].name, "@" + faces[0].name);
}

// The size is the height; ascent from the typographic ascender; a fixed-pitch face advances by
// half the height per byte, a proportional one by its own advances.
TEST(FontLayerTest, MetricsAndAdvances) {
  auto gothic = Make("ＭＳ ゴシック", 16);
  EXPECT_EQ(gothic->GetMetrics().ascent, 14);
  EXPECT_EQ(gothic->GetMetrics().descent, 2);
  EXPECT_EQ(gothic->GetMetrics().averageCharWidth, 8);
  int width = 0, height = 0;
  gothic->GetTextExtent(platform::ShiftJisFromUtf8("Aあi"), width, height);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 16);
  auto proportional = Make("ＭＳ Ｐゴシック", 16);
  int narrow = 0, wide = 0;
  proportional->GetTextExtent("i", narrow, height);
  proportional->GetTextExtent("W", wide, height);
  EXPECT_LT(narrow, wide);
}

// A glyph's ink does not depend on where it is drawn: at every column offset (every position of
// its bitmap's bytes against the pixels, and cut by the left and right edges) and row offset,
// each pixel holds what the drawing at (0, 0) holds at the same place of the glyph, over a
// background it leaves alone; and a mask of bytes gets the same ink as the 32-bit pixels.
TEST(FontLayerTest, InkIsTheSameWhereverTheGlyphLies) {
  auto font = Make("ＭＳ 明朝", 96);
  const CInk reference = Draw(*font, 96, 96, 0, 0, "永");
  ASSERT_GT(reference.Count(), 500);
  for (int dy : {-3, 0, 5}) {
    for (int dx = -9; dx <= 9; ++dx) {
      CInk ink(90, 96);
      for (uint32_t& pixel : ink.pixels) pixel = 7;
      font->DrawText(ink.Target(), dx, dy, platform::ShiftJisFromUtf8("永"), 1);
      std::vector<uint8_t> mask(ink.pixels.size(), 7);
      constexpr int kOnce[1][2] = {{0, 0}};
      font->DrawText(platform::ByteTarget{mask.data(), ink.width, ink.height, ink.width}, dx, dy,
                     platform::ShiftJisFromUtf8("永"), 1, kOnce, 1);
      for (int y = 0; y < ink.height; ++y) {
        for (int x = 0; x < ink.width; ++x) {
          const int u = x - dx;
          const int v = y - dy;
          const bool inside = u >= 0 && v >= 0 && u < reference.width && v < reference.height;
          const uint32_t expected = inside && reference.At(u, v) != 0 ? 1 : 7;
          ASSERT_EQ(ink.At(x, y), expected) << dx << "," << dy << " at " << x << "," << y;
          ASSERT_EQ(mask[static_cast<size_t>(y) * ink.width + x], expected)
              << "mask " << dx << "," << dy << " at " << x << "," << y;
        }
      }
    }
  }
}

// Copies drawn in one call (a rim's eight around a point, a shadow's one) set the pixels that
// drawing each copy on its own sets, whether the copies are united into one bitmap (a glyph
// narrow enough) or plotted one by one (a wide one), cut by the mask's edges or not.
TEST(FontLayerTest, CopiesInOneCallMatchCopiesOneByOne) {
  constexpr int kRim[8][2] = {{0, 2}, {4, 2}, {2, 0}, {2, 4}, {1, 1}, {3, 1}, {3, 3}, {1, 3}};
  for (const int size : {48, 96}) {
    auto font = Make("ＭＳ ゴシック", size);
    for (const char* utf8 : {"永", "g", "あい"}) {
      const std::string text = platform::ShiftJisFromUtf8(utf8);
      for (const int dx : {-6, 0, 3}) {
        const int width = 2 * size - 10;
        const int height = size + 2;
        std::vector<uint8_t> together(static_cast<size_t>(width) * height, 9);
        std::vector<uint8_t> apart = together;
        font->DrawText(platform::ByteTarget{together.data(), width, height, width}, dx, -2, text,
                       200, kRim, 8);
        for (const auto& offset : kRim) {
          const int once[1][2] = {{offset[0], offset[1]}};
          font->DrawText(platform::ByteTarget{apart.data(), width, height, width}, dx, -2, text,
                         200, once, 1);
        }
        ASSERT_EQ(together, apart) << size << " " << utf8 << " " << dx;
        EXPECT_GT(std::count(together.begin(), together.end(), 200), size) << size << utf8;
      }
    }
  }
}

// Bold keeps the advance and adds ink; italic leans the top to the right; underline and
// strike-out draw whole rows across the advance.
TEST(FontLayerTest, Emphasis) {
  auto plain = Make("ＭＳ ゴシック", 24);
  auto bold = Make("ＭＳ ゴシック", 24, 700);
  int plainWidth = 0, boldWidth = 0, height = 0;
  plain->GetTextExtent("I", plainWidth, height);
  bold->GetTextExtent("I", boldWidth, height);
  EXPECT_EQ(plainWidth, boldWidth);
  EXPECT_GT(Draw(*bold, 24, 24, 0, 0, "I").Count(), Draw(*plain, 24, 24, 0, 0, "I").Count());

  FontRequest request;
  request.face = platform::ShiftJisFromUtf8("ＭＳ ゴシック");
  request.height = 24;
  request.italic = true;
  auto italic = CFont::Create(request);
  const auto leftmost = [](const CInk& ink, int y) {
    for (int x = 0; x < ink.width; ++x) {
      if (ink.At(x, y)) return x;
    }
    return -1;
  };
  const CInk upright = Draw(*plain, 24, 24, 0, 0, "I");
  const CInk leaning = Draw(*italic, 24, 24, 0, 0, "I");
  EXPECT_GT(leftmost(leaning, 5) - leftmost(leaning, 18),
            leftmost(upright, 5) - leftmost(upright, 18));

  for (const bool under : {true, false}) {
    request.italic = false;
    request.underline = under;
    request.strikeOut = !under;
    auto lined = CFont::Create(request);
    const CInk ink = Draw(*lined, 12, 24, 0, 0, " ");
    int fullRows = 0;
    for (int y = 0; y < 24; ++y) {
      int row = 0;
      for (int x = 0; x < 12; ++x) row += ink.At(x, y) != 0;
      fullRows += row == 12;
    }
    EXPECT_GE(fullRows, 1) << under;
    EXPECT_EQ(ink.Count(), fullRows * 12) << under;
  }
}

// Vertical text: a single-byte character is the horizontal one turned 90 degrees clockwise in
// the column whose top-right corner is the reference point; a double-byte character without a
// vertical form stands as it does horizontally.
TEST(FontLayerTest, VerticalTurnsSingleBytes) {
  auto across = Make("ＭＳ 明朝", 16);
  auto down = Make("@ＭＳ 明朝", 16);
  ASSERT_TRUE(down->IsVertical());
  const CInk horizontal = Draw(*across, 8, 16, 0, 0, "A");
  const CInk vertical = Draw(*down, 16, 8, 16, 0, "A");
  ASSERT_GT(horizontal.Count(), 10);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(vertical.At(x, y), horizontal.At(y, 15 - x)) << x << "," << y;
  }
  const CInk kanaAcross = Draw(*across, 16, 16, 0, 0, "あ");
  const CInk kanaDown = Draw(*down, 16, 16, 16, 0, "あ");
  EXPECT_EQ(kanaAcross.pixels, kanaDown.pixels);
}

// The vertical forms of kana, CJK punctuation and the full-width forms are HarfBuzz's for
// top-to-bottom text.
TEST(FontLayerTest, VerticalFormsMatchHarfBuzz) {
  for (const char* face : {"ＭＳ ゴシック", "ＭＳ 明朝"}) {
    const std::string sjisFace = platform::ShiftJisFromUtf8(face);
    const std::string file = platform::FindFamilyFile(platform::FamilyForFace(sjisFace));
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* hbFace = hb_face_create(blob, 0);
    hb_font_t* hbFont = hb_font_create(hbFace);
    auto font = Make((std::string("@") + face).c_str(), 16);
    int substituted = 0;
    int compared = 0;
    std::vector<char32_t> characters;
    for (char32_t character = 0x3001; character <= 0x30FF; ++character)
      characters.push_back(character);
    for (char32_t character = 0xFF01; character <= 0xFF5E; ++character)
      characters.push_back(character);
    for (const char32_t character : characters) {
      const std::string sjis =
          platform::ShiftJisFromWide(std::wstring(1, static_cast<wchar_t>(character)));
      if (sjis.size() != 2) continue;
      hb_buffer_t* buffer = hb_buffer_create();
      const uint32_t text[1] = {static_cast<uint32_t>(character)};
      hb_buffer_add_utf32(buffer, text, 1, 0, 1);
      hb_buffer_guess_segment_properties(buffer);
      hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
      hb_shape(hbFont, buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
      ASSERT_EQ(count, 1u);
      const unsigned ours = font->GetGlyphIndex(character, true);
      EXPECT_EQ(ours, glyphs[0].codepoint)
          << face << " U+" << std::hex << static_cast<unsigned>(character);
      substituted += ours != font->GetGlyphIndex(character, false);
      ++compared;
      hb_buffer_destroy(buffer);
    }
    EXPECT_GT(compared, 280) << face;
    EXPECT_GT(substituted, 20) << face;
    hb_font_destroy(hbFont);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
  }
}
