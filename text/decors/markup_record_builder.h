/*
 * Turns the calls of the markup parser into records appended to a decor's list, in the order the
 * parser makes them. The Records set picks the classes at compile time, so one builder serves
 * decors with different record types, and elements a set has no class for are dropped. Ruby is the
 * exception to plain appending: CountTrailingKanji tells how many characters at the end can serve
 * as a base, and InsertRuby then puts the ruby record in front of them.
 */
#pragma once
// The markup builder of the typing text decors: it appends the parser's elements to a decor's
// list of owned records. Each decor names its record classes in a Records set (Base, Style,
// Character, Wait, Break, Image, Sound, Ruby, RubyEnd, Space, and where its dialect has them
// Object and ClickWait); fields a record class lacks are not stored.

#include <memory>
#include <string>
#include <vector>

#include "decor/core/decor_bound.h"
#include "text/markup/markup_parser.h"

// Keeps only a reference to the list, which must outlive the builder; the records belong to the
// list.
template <class Records>
class CMarkupRecordBuilder : public CMarkupBuilder {
 public:
  using List = std::vector<std::unique_ptr<typename Records::Base>,
                           CDecorAllocator<std::unique_ptr<typename Records::Base>>>;

  explicit CMarkupRecordBuilder(List& records) : m_records(records) {}

  void AddStyle(const CTextStyle& style) override {
    auto record = std::make_unique<typename Records::Style>();
    record->style = style;
    m_records.push_back(std::move(record));
  }
  void AddCharacter(const std::string& character) override {
    auto record = std::make_unique<typename Records::Character>();
    record->character = character;
    m_records.push_back(std::move(record));
  }
  void AddWait(int milliseconds) override {
    auto record = std::make_unique<typename Records::Wait>();
    record->milliseconds = milliseconds;
    m_records.push_back(std::move(record));
  }
  void AddBreak() override { m_records.push_back(std::make_unique<typename Records::Break>()); }
  void AddImage(const CFilePath& path, bool fontSize, bool fontColor, bool fontShape) override {
    auto record = std::make_unique<typename Records::Image>();
    record->path = path;
    // The test for fontShape stands for all three font fields, so a record class must have all of
    // them or lack fontShape.
    if constexpr (requires { record->fontShape; }) {
      record->fontSize = fontSize;
      record->fontColor = fontColor;
      record->fontShape = fontShape;
    }
    m_records.push_back(std::move(record));
  }
  void AddSound(const CFilePath& path) override {
    auto record = std::make_unique<typename Records::Sound>();
    record->path = path;
    m_records.push_back(std::move(record));
  }
  void AddRuby(const std::string& rubyText) override { m_records.push_back(MakeRuby(rubyText)); }
  void AddRubyEnd() override { m_records.push_back(std::make_unique<typename Records::RubyEnd>()); }
  void AddSpace(int pixels) override {
    auto record = std::make_unique<typename Records::Space>();
    record->pixels = pixels;
    m_records.push_back(std::move(record));
  }
  void AddObject(const CCommandValue& command) override {
    // Without an Object class in the set, the command is ignored and the list stays unchanged.
    if constexpr (requires { typename Records::Object; }) {
      auto record = std::make_unique<typename Records::Object>();
      record->command = command;
      m_records.push_back(std::move(record));
    }
  }
  void AddClickWait(int index) override {
    if constexpr (requires { typename Records::ClickWait; }) {
      auto record = std::make_unique<typename Records::ClickWait>();
      record->index = index;
      m_records.push_back(std::move(record));
    }
  }
  int CountTrailingKanji() const override {
    return CountTrailingKanjiCharacters<typename Records::Character>(m_records);
  }
  void InsertRuby(int count, const std::string& rubyText) override {
    // With five records and a count of 2, the ruby goes in at index 3, before the last two. The
    // count must not exceed the size of the list, and no end record is added here.
    m_records.insert(m_records.end() - count, MakeRuby(rubyText));
  }

 private:
  static std::unique_ptr<typename Records::Base> MakeRuby(const std::string& rubyText) {
    auto record = std::make_unique<typename Records::Ruby>();
    record->rubyText = rubyText;
    return record;
  }

  List& m_records;
};
