/*
 * Flattens a parsed list into one line of text that a test can compare as a string. The two list
 * functions choose the concrete item or element classes and hand them to a shared template, which
 * walks the entries in order, switches on the kind number and casts to the matching class. Style
 * entries are written relative to a reference style that the caller supplies.
 */
#include "tests/text/markup_description.h"

#include <type_traits>

#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"

namespace text_fixture {

namespace {

// The description of a list of items or elements, whose first nine kinds mean the same.
template <class Char, class Style, class Wait, class Ruby, class Space, class List>
std::string Describe(const List& entries, const CTextStyle& reference) {
  using Entry = typename List::value_type::element_type;
  std::vector<std::string> tokens;
  for (const auto& entry : entries) {
    // The casts below are unchecked, so a kind number must belong to the class passed as the
    // template argument.
    switch (entry->GetKind()) {
      case 1: tokens.push_back(Utf8FromShiftJis(static_cast<const Char&>(*entry).character)); break;
      case 2:
        tokens.push_back(DescribeStyle(static_cast<const Style&>(*entry).style, reference));
        break;
      case 3:
        tokens.push_back("W" + std::to_string(static_cast<const Wait&>(*entry).milliseconds));
        break;
      case 4: tokens.push_back("BR"); break;
      case 5: tokens.push_back("IMG"); break;
      case 6: tokens.push_back("SND"); break;
      case 7:
        tokens.push_back("R" + Utf8FromShiftJis(static_cast<const Ruby&>(*entry).rubyText));
        break;
      case 8: tokens.push_back("/R"); break;
      case 9:
        tokens.push_back("SP" + std::to_string(static_cast<const Space&>(*entry).pixels));
        break;
      case kTextElementObject: tokens.push_back("OBJ"); break;
      case kTextElementClickWait:
        // Discarded when the list holds items, so the cast to an element class is compiled for
        // elements only; an item of this kind adds no token.
        if constexpr (std::is_same_v<Entry, CTextElement>) {
          tokens.push_back("CW" +
                           std::to_string(static_cast<const CTextClickWaitElement&>(*entry).index));
        }
        break;
      // Leaves a visible mark, so an unlisted kind fails the comparison instead of dropping out of
      // it.
      default: tokens.push_back("?"); break;
    }
  }
  return JoinStrings(" ", tokens);
}

}  // namespace

// The order of the tests fixes the order in the brackets: under=true bold=true still gives "S[b
// u]". The four flags and the sound are written whenever they are set, even if the reference has
// them too; rim and shadow are not described.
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

std::string DescribeItems(const CTextItemList& items, const CTextStyle& reference) {
  return Describe<CTextCharItem, CTextStyleItem, CTextWaitItem, CTextRubyItem, CTextSpaceItem>(
      items, reference);
}

std::string DescribeElements(const CTextElementList& elements, const CTextStyle& reference) {
  return Describe<CTextCharElement, CTextStyleElement, CTextWaitElement, CTextRubyElement,
                  CTextSpaceElement>(elements, reference);
}

}  // namespace text_fixture
