#pragma once
// The parsed items of a Text decor or elements of a DynamicText decor as one line of text the
// tests compare, in UTF-8: characters as they are, "S" for a style (with the fields that differ
// from the reference style in brackets), "W<ms>" a wait, "BR", "IMG", "SND", "R<ruby text>" and
// "/R" for a ruby's start and end, "SP<pixels>", "OBJ", "CW<index>"; separated by blanks.

#include <memory>
#include <string>
#include <vector>

#include "text/decors/text_elements.h"
#include "text/decors/text_items.h"

namespace text_fixture {

// "S" and the fields of style that differ from reference: "S[size=8 color=FFFF0000 b]".
std::string DescribeStyle(const CTextStyle& style, const CTextStyle& reference);
std::string DescribeItems(const CTextItemList& items, const CTextStyle& reference);
std::string DescribeElements(const CTextElementList& elements, const CTextStyle& reference);

}  // namespace text_fixture
