#pragma once
// The items a Text decor parses its markup into: plain records told apart by their kind number
// (1 character, 2 style, 3 wait, 4 line break, 5 picture, 6 sound, 7 ruby start, 8 ruby end,
// 9 space). Characters and pictures carry the rectangle and the ascent and descent that layout
// gives them.

#include <memory>
#include <string>
#include <vector>

#include "decor/core/decor_bound.h"
#include "foundation/file_path.h"
#include "raster/geometry.h"
#include "raster/surface.h"
#include "text/fonts/text_style.h"

inline constexpr int kTextItemCharacter = 1;
inline constexpr int kTextItemStyle = 2;
inline constexpr int kTextItemWait = 3;
inline constexpr int kTextItemBreak = 4;
inline constexpr int kTextItemImage = 5;
inline constexpr int kTextItemSound = 6;
inline constexpr int kTextItemRuby = 7;
inline constexpr int kTextItemRubyEnd = 8;
inline constexpr int kTextItemSpace = 9;

// The items and the list that holds them count in the bytes decors hold.
struct CTextItem : CDecorObjectBytes {
  virtual ~CTextItem() = default;
  virtual int GetKind() const = 0;
};
using CTextItemList =
    std::vector<std::unique_ptr<CTextItem>, CDecorAllocator<std::unique_ptr<CTextItem>>>;

// What characters and pictures share: where layout put them.
struct CTextPlacedItem : CTextItem {
  CIntRect rect;
  int ascent = 0;
  int descent = 0;
};

struct CTextCharItem : CTextPlacedItem {
  int GetKind() const override { return kTextItemCharacter; }
  std::string character;  // 1 or 2 bytes
};

struct CTextStyleItem : CTextItem {
  int GetKind() const override { return kTextItemStyle; }
  CTextStyle style;  // the style from here on
};

struct CTextWaitItem : CTextItem {
  int GetKind() const override { return kTextItemWait; }
  int milliseconds = 0;
};

struct CTextBreakItem : CTextItem {
  int GetKind() const override { return kTextItemBreak; }
};

struct CTextImageItem : CTextPlacedItem {
  CTextImageItem() { picture.ChargeTo(&DecorBytes()); }
  int GetKind() const override { return kTextItemImage; }
  CFilePath path;
  CSurface picture;  // loaded by layout, charged to the bytes decors hold
};

struct CTextSoundItem : CTextItem {
  int GetKind() const override { return kTextItemSound; }
  CFilePath path;
};

struct CTextRubyItem : CTextItem {
  int GetKind() const override { return kTextItemRuby; }
  std::string rubyText;
  std::string name;  // of the ruby child ("RUBY0000"), set by layout
};

struct CTextRubyEndItem : CTextItem {
  int GetKind() const override { return kTextItemRubyEnd; }
};

struct CTextSpaceItem : CTextItem {
  int GetKind() const override { return kTextItemSpace; }
  int pixels = 0;
};

// Characters and pictures: the items layout places and typing reaches.
inline bool IsPlacedTextItem(const CTextItem& item) {
  return item.GetKind() == kTextItemCharacter || item.GetKind() == kTextItemImage;
}
