#pragma once
// The parsed elements of a markup as one line of text the tests compare, in UTF-8: characters as
// they are, "S" for a style (with the fields that differ from the reference style in brackets),
// "W<ms>" a wait, "BR", "IMG", "SND", "R<ruby text>" and "/R" for a ruby's start and end,
// "SP<pixels>", "OBJ", "CW<index>"; separated by blanks.

#include <memory>
#include <string>
#include <vector>

#include "text/decors/text_items.h"
#include "text/markup/markup_parser.h"

namespace text_fixture {

// "S" and the fields of style that differ from reference: "S[size=8 color=FFFF0000 b]".
std::string DescribeStyle(const CTextStyle& style, const CTextStyle& reference);
std::string DescribeItems(const std::vector<std::unique_ptr<CTextItem>>& items,
                          const CTextStyle& reference);

// A builder that writes the description as it goes.
class CDescribingBuilder : public CMarkupBuilder {
 public:
  explicit CDescribingBuilder(const CTextStyle& reference) : m_reference(reference) {}

  void AddStyle(const CTextStyle& style) override { Add(DescribeStyle(style, m_reference)); }
  void AddCharacter(const std::string& character) override;
  void AddWait(int milliseconds) override { Add("W" + std::to_string(milliseconds)); }
  void AddBreak() override { Add("BR"); }
  void AddImage(const CFilePath&, bool, bool, bool) override { Add("IMG"); }
  void AddSound(const CFilePath&) override { Add("SND"); }
  void AddRuby(const std::string& rubyText) override;
  void AddRubyEnd() override { Add("/R"); }
  void AddSpace(int pixels) override { Add("SP" + std::to_string(pixels)); }
  void AddObject(const CCommandValue&) override { Add("OBJ"); }
  void AddClickWait(int index) override { Add("CW" + std::to_string(index)); }
  int CountTrailingKanji() const override;
  void InsertRuby(int count, const std::string& rubyText) override;

  std::string Text() const;
  // The characters alone, in Shift-JIS.
  const std::string& Characters() const { return m_characters; }

 private:
  void Add(const std::string& token) { m_tokens.push_back(token); }

  CTextStyle m_reference;
  std::vector<std::string> m_tokens;
  std::vector<bool> m_kanji;  // per token: a character with a kanji lead byte
  std::string m_characters;
};

}  // namespace text_fixture
