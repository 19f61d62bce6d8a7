#include "tests/text/markup_description.h"

#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"

namespace text_fixture {

std::string DescribeStyle(const CTextStyle& style, const CTextStyle& reference) {
  std::vector<std::string> fields;
  if (style.size != reference.size) fields.push_back("size=" + std::to_string(style.size));
  if (style.color != reference.color) fields.push_back(FormatString("color=%08X", style.color));
  if (style.face != reference.face) fields.push_back("face=" + style.face);
  if (style.bold) fields.push_back("b");
  if (style.italic) fields.push_back("i");
  if (style.strike) fields.push_back("s");
  if (style.under) fields.push_back("u");
  if (style.effect != reference.effect) fields.push_back("effect=" + std::to_string(style.effect));
  if (style.speed != reference.speed) fields.push_back("speed=" + std::to_string(style.speed));
  if (style.interval != reference.interval)
    fields.push_back("interval=" + std::to_string(style.interval));
  if (!style.sound.GetRawName().empty()) fields.push_back("sound");
  return fields.empty() ? "S" : "S[" + JoinStrings(" ", fields) + "]";
}

std::string DescribeItems(const std::vector<std::unique_ptr<CTextItem>>& items,
                          const CTextStyle& reference) {
  std::vector<std::string> tokens;
  for (const auto& item : items) {
    switch (item->GetKind()) {
      case kTextItemCharacter:
        tokens.push_back(Utf8FromShiftJis(static_cast<const CTextCharItem&>(*item).character));
        break;
      case kTextItemStyle:
        tokens.push_back(DescribeStyle(static_cast<const CTextStyleItem&>(*item).style, reference));
        break;
      case kTextItemWait:
        tokens.push_back("W" +
                         std::to_string(static_cast<const CTextWaitItem&>(*item).milliseconds));
        break;
      case kTextItemBreak: tokens.push_back("BR"); break;
      case kTextItemImage: tokens.push_back("IMG"); break;
      case kTextItemSound: tokens.push_back("SND"); break;
      case kTextItemRuby:
        tokens.push_back("R" + Utf8FromShiftJis(static_cast<const CTextRubyItem&>(*item).rubyText));
        break;
      case kTextItemRubyEnd: tokens.push_back("/R"); break;
      case kTextItemSpace:
        tokens.push_back("SP" + std::to_string(static_cast<const CTextSpaceItem&>(*item).pixels));
        break;
      default: tokens.push_back("?"); break;
    }
  }
  return JoinStrings(" ", tokens);
}

void CDescribingBuilder::AddCharacter(const std::string& character) {
  Add(Utf8FromShiftJis(character));
  m_kanji.resize(m_tokens.size());
  m_kanji.back() = IsSjisKanjiLeadByte(static_cast<unsigned char>(character[0]));
  m_characters += character;
}

void CDescribingBuilder::AddRuby(const std::string& rubyText) {
  Add("R" + Utf8FromShiftJis(rubyText));
}

int CDescribingBuilder::CountTrailingKanji() const {
  int count = 0;
  for (size_t i = m_tokens.size(); i > 0; --i) {
    if (i > m_kanji.size() || !m_kanji[i - 1]) break;
    ++count;
  }
  return count;
}

void CDescribingBuilder::InsertRuby(int count, const std::string& rubyText) {
  const auto at = static_cast<std::ptrdiff_t>(m_tokens.size()) - count;
  m_tokens.insert(m_tokens.begin() + at, "R" + Utf8FromShiftJis(rubyText));
  m_kanji.resize(m_tokens.size() - 1);
  m_kanji.insert(m_kanji.begin() + at, false);
}

std::string CDescribingBuilder::Text() const { return JoinStrings(" ", m_tokens); }

}  // namespace text_fixture
