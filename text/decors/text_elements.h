#pragma once
// The elements a DynamicText decor parses its markup into: plain records told apart by their
// kind number (1 character, 2 style, 3 wait, 4 line break, 5 picture, 6 sound, 7 ruby start,
// 8 ruby end, 9 space, 10 object, 11 click wait, 12 log entry, 13 and 14 the start and end of an
// added text). Characters, pictures and objects carry the box fields that layout fills and the
// pictures that rendering makes.

#include <memory>
#include <string>
#include <vector>

#include "decor/core/decor_bound.h"
#include "foundation/file_path.h"
#include "raster/geometry.h"
#include "raster/surface.h"
#include "script/values/command_value.h"
#include "text/fonts/text_style.h"

inline constexpr int kTextElementCharacter = 1;
inline constexpr int kTextElementStyle = 2;
inline constexpr int kTextElementWait = 3;
inline constexpr int kTextElementBreak = 4;
inline constexpr int kTextElementImage = 5;
inline constexpr int kTextElementSound = 6;
inline constexpr int kTextElementRuby = 7;
inline constexpr int kTextElementRubyEnd = 8;
inline constexpr int kTextElementSpace = 9;
inline constexpr int kTextElementObject = 10;
inline constexpr int kTextElementClickWait = 11;
inline constexpr int kTextElementLog = 12;
inline constexpr int kTextElementAddStart = 13;
inline constexpr int kTextElementAddEnd = 14;

// The elements and the list that holds them count in the bytes decors hold.
struct CTextElement : CDecorObjectBytes {
  virtual ~CTextElement() = default;
  virtual int GetKind() const = 0;
};
using CTextElementList =
    std::vector<std::unique_ptr<CTextElement>, CDecorAllocator<std::unique_ptr<CTextElement>>>;

// What characters, pictures and objects share: their measures and places, and their rendered
// picture and soft shadow (null until rendered).
struct CTextBoxElement : CTextElement {
  int advanceWidth = 0;
  int advanceHeight = 0;
  int pictureX = 0;
  int pictureY = 0;
  int pictureWidth = 0;
  int pictureHeight = 0;
  int ascent = 0;
  int descent = 0;
  CIntRect cell;
  CIntRect pictureRect;
  CIntRect shadowRect;
  // A character's pictures are shared with the repeats of its glyph that rendering finds in
  // the same pass and are never changed once drawn; a picture element's are its own.
  std::shared_ptr<CSurface> picture;
  std::shared_ptr<CSurface> shadow;
};

struct CTextCharElement : CTextBoxElement {
  int GetKind() const override { return kTextElementCharacter; }
  std::string character;  // 1 or 2 bytes
};

struct CTextStyleElement : CTextElement {
  int GetKind() const override { return kTextElementStyle; }
  CTextStyle style;  // the style from here on
};

struct CTextWaitElement : CTextElement {
  int GetKind() const override { return kTextElementWait; }
  int milliseconds = 0;
};

struct CTextBreakElement : CTextElement {
  int GetKind() const override { return kTextElementBreak; }
};

struct CTextImageElement : CTextBoxElement {
  int GetKind() const override { return kTextElementImage; }
  CFilePath path;
  bool fontSize = false;
  bool fontColor = false;
  bool fontShape = false;
};

struct CTextSoundElement : CTextElement {
  int GetKind() const override { return kTextElementSound; }
  CFilePath path;
  bool played = false;
};

struct CTextRubyElement : CTextElement {
  int GetKind() const override { return kTextElementRuby; }
  std::string rubyText;
  std::string name;  // of the ruby child decor; empty until layout names it
};

struct CTextRubyEndElement : CTextElement {
  int GetKind() const override { return kTextElementRubyEnd; }
};

struct CTextSpaceElement : CTextElement {
  int GetKind() const override { return kTextElementSpace; }
  int pixels = 0;
};

struct CTextObjectElement : CTextBoxElement {
  int GetKind() const override { return kTextElementObject; }
  CCommandValue command;  // describes the child decor
  std::string name;       // of the child decor; empty until layout creates it
  CIntRect childRect;
};

struct CTextClickWaitElement : CTextElement {
  int GetKind() const override { return kTextElementClickWait; }
  int index = 0;  // the decor's count of click waits, from 0
  bool passed = false;
  int waitedMs = 0;
};

struct CTextLogElement : CTextElement {
  int GetKind() const override { return kTextElementLog; }
  int time = 0;
  bool reached = false;
  std::string key;
  std::string markup;  // the exported markup of the added text
  CHeldBytes markupBytes{&DecorBytes()};
  bool sameKey = false;
};

struct CTextAddStartElement : CTextElement {
  int GetKind() const override { return kTextElementAddStart; }
};

struct CTextAddEndElement : CTextElement {
  int GetKind() const override { return kTextElementAddEnd; }
  int time = 0;
  bool reached = false;
  CIntPoint end;
  int characters = 0;
};
