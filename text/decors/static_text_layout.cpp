// The StaticText's item markup and its layout: pieces placed in lines with wrapping, indents,
// the no-break characters (one may hang past the edge, none opens a wrapped line), inline
// pictures and ruby children.

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "foundation/sjis_string.h"
#include "raster/image_cache.h"
#include "script/values/script_errors.h"
#include "script/values/variant.h"
#include "text/decors/static_text.h"
#include "text/decors/text.h"
#include "text/fonts/glyph_drawing.h"
#include "text/markup/markup_parser.h"

namespace {

// Source-file id and lines of this file's reports.
constexpr int kStaticLayoutFileId = 20807;
constexpr int kStaticLayoutLineUnknownTag = 30;
constexpr int kStaticLayoutLineRubyAttribute = 31;
constexpr int kStaticLayoutLineRubyEndAttribute = 32;
constexpr int kStaticLayoutLineImageAttribute = 33;
constexpr int kStaticLayoutLineNestedRuby = 40;
constexpr int kStaticLayoutLineRubyNotOpen = 41;
constexpr int kStaticLayoutLineRubySize = 42;

// Up to this script version a line after "BR" starts at the wrap indent too.
constexpr int kWrapIndentEverywhereVersion = 400;

// The only attribute a tag takes, as a string: its value; the tag's attributes may name
// nothing else.
std::string OnlyStringAttribute(const std::map<std::string, CVariant>& attributes, const char* name,
                                int line) {
  std::string value;
  for (const auto& [key, attribute] : attributes) {
    if (key != name) RaiseScriptSyntaxError(kStaticLayoutFileId, line);
    value = MarkupString(attribute);
  }
  return value;
}

CTextStyle TextStyleOf(const CFontStyle& font) {
  CTextStyle style;
  static_cast<CFontStyle&>(style) = font;
  return style;
}

// The cell of a character piece in the style, as the layout places it.
void MeasureCharacterCell(const CTextStyle& style, const CStaticCharPiece& piece, int& width,
                          int& height) {
  int originX, originY, advance, glyphHeight, ascent, descent;
  MeasureGlyph(style, SjisCodeToString(piece.code), true, originX, originY, advance, glyphHeight,
               width, height, ascent, descent);
}

}  // namespace

// The layout's pen over one text item.
struct CStaticText::CPen {
  int x = 0;
  int y = 0;
  int lineStartX = 0;
  int maxRight = 0;
  int maxBottom = 0;
  int lineHeight = 0;
  int overflow = 0;  // pieces on the current line that went past the wrap width
  int placed = 0;    // pieces placed on the current line
};

// The ruby being laid out: its base starts at (x0, y0) and ends at (x1, y1) on its first line.
struct CStaticText::CRubyState {
  bool active = false;
  bool split = false;
  int baseCount = 0;
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  std::string text;
  std::string name;
  int counter = 0;
};

void CStaticText::ParseItemMarkup(CStaticTextItem& item, const std::string& markup) {
  // Each open ruby is a mark on this stack; nothing else opens.
  int openRubies = 0;
  auto& pieces = item.pieces;
  int pos = 0;
  const int size = static_cast<int>(markup.size());
  while (pos < size) {
    if (markup[static_cast<size_t>(pos)] != '<') {
      if (markup[static_cast<size_t>(pos)] == '&') ++pos;
      auto piece = std::make_unique<CStaticCharPiece>();
      pos = ReadSjisCode(markup, pos, &piece->code);
      pieces.push_back(std::move(piece));
      continue;
    }
    std::string name;
    std::map<std::string, CVariant> attributes;
    pos += 1 + ReadMarkupTag(markup.substr(static_cast<size_t>(pos) + 1),
                             EMarkupDialect::kDynamicText, name, attributes);
    if (name == "BR") {
      pieces.push_back(std::make_unique<CStaticBreakPiece>());
    } else if (name == "RUBY") {
      if (!m_rubyEnabled) continue;
      auto piece = std::make_unique<CStaticRubyPiece>();
      piece->rubyText = OnlyStringAttribute(attributes, "text", kStaticLayoutLineRubyAttribute);
      pieces.push_back(std::move(piece));
      ++openRubies;
    } else if (name == "/RUBY") {
      if (!m_rubyEnabled) continue;
      if (!attributes.empty())
        RaiseScriptSyntaxError(kStaticLayoutFileId, kStaticLayoutLineRubyEndAttribute);
      if (openRubies == 0) continue;
      --openRubies;
      pieces.push_back(std::make_unique<CStaticRubyEndPiece>());
    } else if (name == "IMG") {
      auto piece = std::make_unique<CStaticImagePiece>();
      const std::string source =
          OnlyStringAttribute(attributes, "src", kStaticLayoutLineImageAttribute);
      piece->path = CFilePath(m_baseFolder.empty() ? source : ResolvePath(m_baseFolder, source));
      pieces.push_back(std::move(piece));
    } else {
      RaiseScriptSyntaxError(kStaticLayoutFileId, kStaticLayoutLineUnknownTag);
    }
  }
  for (; openRubies > 0; --openRubies) pieces.push_back(std::make_unique<CStaticRubyEndPiece>());
}

void CStaticText::LayoutItem(CStaticTextItem& item, int x, int y) {
  const CFontStyle* style = FindStyle(item.style);
  // The item's characters are measured in its style made into a text style once; an item
  // without a style has no such style, and CharacterStyle refuses its first character.
  std::optional<CTextStyle> measuring;
  if (style != nullptr) measuring = TextStyleOf(*style);
  const CTextStyle* measured = measuring ? &*measuring : nullptr;
  CPen pen;
  pen.x = x + m_firstIndent;
  pen.y = y;
  pen.lineStartX = x;
  pen.lineHeight = m_minLineHeight;
  CRubyState ruby;
  ruby.counter = m_rubyCounter;
  for (size_t index = 0; index < item.pieces.size(); ++index) {
    const auto& piece = item.pieces[index];
    switch (piece->GetKind()) {
      case kStaticPieceCharacter: {
        int width = 0;
        int height = 0;
        MeasureCharacterCell(CharacterStyle(measured), static_cast<CStaticCharPiece&>(*piece),
                             width, height);
        if (LeavesNoBreakToOpenALine(item, index, pen, width, measured)) NewLine(pen, ruby, true);
        PlacePiece(pen, ruby, *piece, width, height);
        break;
      }
      case kStaticPieceImage: {
        auto& image = static_cast<CStaticImagePiece&>(*piece);
        if (!image.fetched) {
          image.fetched = true;
          image.picture = GetImageCache().Get(image.path, true, CImageCache::kDefaultPriority);
        }
        const int width = image.picture != nullptr ? image.picture->GetWidth() : 0;
        const int height = image.picture != nullptr ? image.picture->GetHeight() : 0;
        if (LeavesNoBreakToOpenALine(item, index, pen, width, measured)) NewLine(pen, ruby, true);
        PlacePiece(pen, ruby, *piece, width, height);
        break;
      }
      case kStaticPieceBreak: NewLine(pen, ruby, false); break;
      case kStaticPieceRuby:
        BeginRuby(pen, ruby, static_cast<const CStaticRubyPiece&>(*piece));
        break;
      case kStaticPieceRubyEnd: EndRuby(pen, ruby, style); break;
      default: break;
    }
  }
  m_rubyCounter = ruby.counter;
  item.rect = CIntRect(x, y, pen.maxRight, pen.maxBottom);
  GrowExtent(item.rect);
}

void CStaticText::SetNoBreakCharacters(const std::set<std::string>& characters) {
  m_noBreakCodes.clear();
  for (const std::string& character : characters) {
    // The code a piece of this one character holds (the byte, or lead x 256 + trail); a string
    // of another length, or whose code stands for another string, matches no piece.
    if (character.empty() || character.size() > 2) continue;
    const auto byte = [&character](size_t at) { return static_cast<unsigned char>(character[at]); };
    const auto code =
        static_cast<unsigned short>(character.size() == 1 ? byte(0) : byte(0) * 256 + byte(1));
    if (SjisCodeToString(code) != character) continue;
    if (code >= m_noBreakCodes.size()) m_noBreakCodes.resize(size_t{code} + 1);
    m_noBreakCodes[code] = true;
  }
}

bool CStaticText::IsNoBreakPiece(const CStaticPiece& piece) const {
  return piece.GetKind() == kStaticPieceCharacter &&
         IsNoBreakCode(static_cast<const CStaticCharPiece&>(piece).code);
}

bool CStaticText::LeavesNoBreakToOpenALine(const CStaticTextItem& item, size_t index,
                                           const CPen& pen, int width,
                                           const CTextStyle* measured) const {
  // Only a piece that fits after others on its line can go on to the next one.
  if (!m_noBreakEnabled || pen.placed == 0 || m_wrapWidth < pen.x + width) return false;
  // The no-break characters right after it, a ruby's marks between them aside, go past the
  // wrap width one after another: the first of them may hang, the second would open a line.
  // Then the piece goes with them, unless it is a no-break character itself (which may not open
  // a line either); it is asked last, as the next piece is seldom one.
  int x = pen.x + width + m_letterSpacing;
  int overflow = 0;
  for (size_t next = index + 1; next < item.pieces.size(); ++next) {
    const CStaticPiece& piece = *item.pieces[next];
    const int kind = piece.GetKind();
    if (kind == kStaticPieceRuby || kind == kStaticPieceRubyEnd) continue;
    if (kind != kStaticPieceCharacter) break;
    const auto& character = static_cast<const CStaticCharPiece&>(piece);
    if (!IsNoBreakCode(character.code)) break;
    int cellWidth = 0;
    int cellHeight = 0;
    MeasureCharacterCell(CharacterStyle(measured), character, cellWidth, cellHeight);
    if (m_wrapWidth < x + cellWidth && ++overflow == 2) return !IsNoBreakPiece(*item.pieces[index]);
    x += cellWidth + m_letterSpacing;
  }
  return false;
}

void CStaticText::PlacePiece(CPen& pen, CRubyState& ruby, CStaticPiece& piece, int width,
                             int height) {
  if (m_wrapWidth < pen.x + width) {
    bool hangs = false;
    if (m_noBreakEnabled && piece.GetKind() == kStaticPieceCharacter) {
      ++pen.overflow;
      hangs = pen.overflow == 1 && IsNoBreakPiece(piece);
    }
    if (!hangs) NewLine(pen, ruby, true);
  }
  if (ruby.active && !ruby.split) ++ruby.baseCount;
  pen.lineHeight = std::max(pen.lineHeight, height);
  piece.rect = CIntRect(pen.x, pen.y, pen.x + width, pen.y + height);
  pen.maxRight = std::max(pen.maxRight, piece.rect.right);
  pen.maxBottom = std::max(pen.maxBottom, piece.rect.bottom);
  pen.x += width + m_letterSpacing;
  ++pen.placed;
}

void CStaticText::NewLine(CPen& pen, CRubyState& ruby, bool wrapped) {
  const bool wrapIndent = wrapped || GetSpaceKind() <= kWrapIndentEverywhereVersion;
  const int beforeX = pen.x;
  const int beforeY = pen.y;
  pen.x = pen.lineStartX + (wrapIndent ? m_wrapIndent : m_firstIndent);
  pen.y += pen.lineHeight + m_lineGap;
  pen.lineHeight = m_minLineHeight;
  pen.overflow = 0;
  pen.placed = 0;
  if (!ruby.active || ruby.split) return;
  // A ruby covers only the part of its base on its first line.
  if (ruby.baseCount > 0) {
    ruby.x1 = beforeX;
    ruby.y1 = beforeY;
    ruby.split = true;
  } else {
    ruby.x0 = pen.x;
    ruby.y0 = pen.y;
  }
}

void CStaticText::BeginRuby(const CPen& pen, CRubyState& ruby, const CStaticRubyPiece& piece) {
  if (ruby.active) RaiseScriptInternalError(kStaticLayoutFileId, kStaticLayoutLineNestedRuby);
  ruby.x0 = pen.x;
  ruby.y0 = pen.y;
  ruby.active = true;
  ruby.split = false;
  ruby.text = piece.rubyText;
  ruby.baseCount = 0;
  char name[16];
  std::snprintf(name, sizeof name, "RUBY%04d", ruby.counter++);
  ruby.name = name;
}

void CStaticText::EndRuby(const CPen& pen, CRubyState& ruby, const CFontStyle* style) {
  if (!ruby.active) RaiseScriptInternalError(kStaticLayoutFileId, kStaticLayoutLineRubyNotOpen);
  ruby.active = false;
  if (!ruby.split) {
    ruby.x1 = pen.x;
    ruby.y1 = pen.y;
  }
  const int characters = CountSjisChars(ruby.text);
  if (characters == 0) return;
  if (m_rubySize < 1) RaiseScriptInternalError(kStaticLayoutFileId, kStaticLayoutLineRubySize);

  CTextStyle rubyStyle = style != nullptr ? TextStyleOf(*style) : CTextStyle();
  rubyStyle.size = m_rubySize;
  // A string, not the literal: g++ 12 at -O2 warns falsely (-Wrestrict) on assigning the literal.
  rubyStyle.face = std::string("G");
  int textWidth = 0;
  int textHeight = 0;
  MeasureText(rubyStyle, true, ruby.text, textWidth, textHeight);
  const int span = ruby.x1 - ruby.x0;
  const int pitch = ruby.baseCount != 0 ? span / ruby.baseCount : 0;
  const int need = span - (characters < ruby.baseCount ? 2 * pitch : pitch) + m_rubySize;
  const int width = std::max(textWidth, need);

  auto* child = new CText(ruby.x0 + (span - width) / 2, ruby.y0 + m_rubyOffset - m_rubySize, 0,
                          width, textHeight, ruby.text);
  child->SetReportTyping(false);
  child->SetFixedWidth(false);
  child->SetHAlign(kTextAlignJustFit);
  child->SetVAlign(kTextAlignJustFit);
  child->SetBaseStyle(rubyStyle);
  child->SetStyleFace(m_rubyFace);
  child->SetStartDelay(0);
  child->SetStyleInterval(0);
  child->SetStyleSpeed(0);
  child->SetStyleSize(static_cast<float>(m_rubySize));
  child->SetSampling(m_rubySampling);
  AddChild(ruby.name, child);
  child->Start();
  child->Appear();
}
