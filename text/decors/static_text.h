#pragma once
// CStaticText: many pieces of already-written text and pictures shown at once, without typing;
// the page of the message history. Its owner gives it numbered font styles, adds text items
// (markup at a position) and picture items, and scrolls it by moving the decor.
//
// Items are kept in bands of 1024 pixels of their top edge. Drawing, preparing and the pointer
// test only look at the band of the decor's part that lies at the top of the screen and its two
// neighbours, so a history of thousands of lines costs a few dozen items per frame. An item
// added with a rectangle is parsed and laid out only when it is first drawn or prepared.
//
// Text is drawn from raster fonts only, through the glyph cache; a system face is the glyph
// cache's fatal "Internal Error". Each ruby becomes a child Text decor "RUBY0000", "RUBY0001", ...
// above its base. While the pointer moves over a text item the decor raises
// "OnStaticText_FocusText" with the item's data, on every move.
//
// The item markup is a small language of its own: characters, "&" escaping the next one, and
// the tags <BR>, <RUBY text='...'>, </RUBY> and <IMG src='...'>; anything else in a tag is the
// fatal "Sintax Error".

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "decor/core/decor_bound.h"
#include "decor/core/surface_decor.h"
#include "foundation/file_path.h"
#include "platform/message_listener.h"
#include "raster/geometry.h"
#include "text/fonts/text_style.h"

class CSurface;

// The height of one band of items, pixels.
inline constexpr int kStaticTextBandHeight = 1024;

// ---- Pieces of a text item, placed by the layout ----

inline constexpr int kStaticPieceCharacter = 1;
inline constexpr int kStaticPieceImage = 2;
inline constexpr int kStaticPieceBreak = 3;
inline constexpr int kStaticPieceRuby = 4;
inline constexpr int kStaticPieceRubyEnd = 5;

// The pieces and items, their lists and the items' markup count in the bytes decors hold.
struct CStaticPiece : CDecorObjectBytes {
  virtual ~CStaticPiece() = default;
  virtual int GetKind() const = 0;
  CIntRect rect;
};

struct CStaticCharPiece : CStaticPiece {
  int GetKind() const override { return kStaticPieceCharacter; }
  unsigned short code = 0;  // Shift-JIS: the byte, or lead x 256 + trail
};

struct CStaticImagePiece : CStaticPiece {
  ~CStaticImagePiece() override;
  int GetKind() const override { return kStaticPieceImage; }
  CFilePath path;
  const CSurface* picture = nullptr;  // from the image cache, fetched on first use
  bool fetched = false;
};

struct CStaticBreakPiece : CStaticPiece {
  int GetKind() const override { return kStaticPieceBreak; }
};

struct CStaticRubyPiece : CStaticPiece {
  int GetKind() const override { return kStaticPieceRuby; }
  std::string rubyText;
};

struct CStaticRubyEndPiece : CStaticPiece {
  int GetKind() const override { return kStaticPieceRubyEnd; }
};

// ---- Items ----

inline constexpr int kStaticItemText = 1;
inline constexpr int kStaticItemImage = 2;

struct CStaticItem : CDecorObjectBytes {
  virtual ~CStaticItem() = default;
  virtual int GetKind() const = 0;
  int x = 0;
  int y = 0;
  bool laidOut = false;
  CIntRect rect;
};

struct CStaticTextItem : CStaticItem {
  int GetKind() const override { return kStaticItemText; }
  int style = -1;  // a numbered style of the decor; -1: none
  std::string markup;
  CHeldBytes markupBytes{&DecorBytes()};
  std::vector<std::unique_ptr<CStaticPiece>, CDecorAllocator<std::unique_ptr<CStaticPiece>>> pieces;
  int data = 0;
};

struct CStaticImageItem : CStaticItem {
  ~CStaticImageItem() override;
  int GetKind() const override { return kStaticItemImage; }
  CFilePath path;
  const CSurface* picture = nullptr;  // from the image cache, fetched on first use
  bool fetched = false;
};

class CStaticText : public CSurfaceDecor, public platform::CMessageListener {
 public:
  // The two integers after the wrap width are kept and not used.
  CStaticText(int x, int y, int orderKey, int wrapWidth, int reserved1 = 0, int reserved2 = 0);
  // The settings, the styles and the no-break set; the copy has no items.
  CStaticText(const CStaticText& other);
  ~CStaticText() override;

  // ---- Settings, made before items are added ----

  // Creates or replaces the numbered style.
  void SetStyle(int number, const CFontStyle& style);
  void SetWrapWidth(int pixels) { m_wrapWidth = pixels; }
  void SetLineGap(int pixels) { m_lineGap = pixels; }
  void SetLetterSpacing(int pixels) { m_letterSpacing = pixels; }
  void SetMinLineHeight(int pixels) { m_minLineHeight = pixels; }
  void SetRubyFace(const std::string& face) { m_rubyFace = face; }
  void SetRubySize(int pixels) { m_rubySize = pixels; }
  void SetRubyOffset(int pixels) { m_rubyOffset = pixels; }
  void SetRubySampling(std::uint8_t sampling) { m_rubySampling = sampling; }
  // Folder against which "IMG" paths are resolved.
  void SetBaseFolder(const std::string& folder) { m_baseFolder = folder; }
  // Off: "RUBY" and "/RUBY" are ignored.
  void SetRubyEnabled(bool enabled) { m_rubyEnabled = enabled; }
  // Indent of the first line and of the lines after "BR".
  void SetFirstIndent(int pixels) { m_firstIndent = pixels; }
  // Indent of the lines made by wrapping.
  void SetWrapIndent(int pixels) { m_wrapIndent = pixels; }
  // Characters (one each) that may hang past the wrap width, one per line; a string that is not
  // one character is no such character.
  void SetNoBreakCharacters(const std::set<std::string>& characters);
  void SetNoBreakEnabled(bool enabled) { m_noBreakEnabled = enabled; }

  // ---- Items ----

  // Without a rectangle the markup is parsed and laid out at once and the item's rectangle is
  // its laid-out bounds; with one the item keeps it until it is first drawn or prepared. The
  // extent grows to cover it.
  void AddTextItem(int x, int y, const std::string& markup, const CIntRect* rect, int style,
                   int data);
  // Without a rectangle the picture is fetched now and the rectangle is its own at (x, y)
  // (0 x 0 when it is missing); with one, that is kept until the item is first drawn or prepared.
  void AddImageItem(int x, int y, const CFilePath& path, const CIntRect* rect);
  // Lays out the items of the visible bands that meet the clip and are not laid out yet, and
  // makes the glyph images of their characters inside it. `transform` is the parent's, as in
  // drawing.
  void Prefetch(const CTransform2D& transform, const CIntRect* clip);

  // Fills the item's pieces from its markup.
  void ParseItemMarkup(CStaticTextItem& item, const std::string& markup);
  // Places the pieces at (x, y), sets the item's rectangle, grows the extent and makes the ruby
  // children.
  void LayoutItem(CStaticTextItem& item, int x, int y);

  // The band numbers a walk through `transform` (already composed with the content transform)
  // visits, in order.
  static std::vector<int> ViewBands(const CTransform2D& transform);
  // Items by band: band number -> items in the order added.
  // The items of a band, and the bands: their storage counts in the bytes decors hold, as the
  // items do, so that a history spread over many bands holds nothing uncounted.
  using CBandItems =
      std::vector<std::unique_ptr<CStaticItem>, CDecorAllocator<std::unique_ptr<CStaticItem>>>;
  using CBands =
      std::map<int, CBandItems, std::less<int>, CDecorAllocator<std::pair<const int, CBandItems>>>;
  const CBands& GetBands() const { return m_bands; }
  int GetExtentWidth() const { return m_extentWidth; }
  int GetExtentHeight() const { return m_extentHeight; }
  // The pointer test: the first text item of the visible bands under the pointer raises
  // "OnStaticText_FocusText" with its data; true for a hit.
  bool RunFocusTest();

  // ---- Decor operations ----

  void Start() override;
  void Stop() override;
  void ReleaseActions() override;
  CDecor* Clone() const override;
  void PropagateTransform(const CTransform2D& transform) override;
  void Resume() override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  void GetDrawBounds(CIntRect& out) override;
  bool HasContent(const CTransform2D& transform) override;
  void TickContent(unsigned scaledMs) override;
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;

  // ---- Window messages ----

  // WM_MOUSEMOVE runs the pointer test (a hit ends the chain); activation asks for a test at
  // the next tick.
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;

 private:
  struct CPen;
  struct CRubyState;

  // Calls visit(item) for the items of the bands around the view of `transform`, in order;
  // stops when visit answers true.
  template <class Visit>
  void WalkBands(const CTransform2D& transform, Visit&& visit);
  void AddItem(std::unique_ptr<CStaticItem> item);
  void GrowExtent(const CIntRect& rect);
  // Parses and lays out a text item not laid out yet.
  void PrepareTextItem(CStaticTextItem& item);
  // Fetches the picture of an item not laid out yet and fixes its rectangle.
  void PrepareImageItem(CStaticImageItem& item);
  // The numbered style, or null for -1; another undefined number is the fatal "Internal Error".
  const CFontStyle* FindStyle(int number) const;
  // The style a character is measured and drawn with: null (no style) is fatal.
  static const CFontStyle& CharacterStyle(const CFontStyle* style);
  static const CTextStyle& CharacterStyle(const CTextStyle* style);
  void DrawTextItem(CStaticTextItem& item, CSurface& target, const CTransform2D& transform,
                    const CIntRect* clip);

  // Whether the code is that of a character of the no-break set.
  bool IsNoBreakCode(unsigned short code) const {
    return code < m_noBreakCodes.size() && m_noBreakCodes[code];
  }
  // Whether the piece is a character of the no-break set.
  bool IsNoBreakPiece(const CStaticPiece& piece) const;
  // Whether the piece at `index` of the item (`width` wide), though it fits where the pen
  // stands, must begin the next line so that the no-break characters after it do not open one:
  // with no-break on, a piece that follows others on its line and is no such character itself,
  // when more than one of those right after it would reach past the wrap width.
  bool LeavesNoBreakToOpenALine(const CStaticTextItem& item, size_t index, const CPen& pen,
                                int width, const CTextStyle* measured) const;
  void PlacePiece(CPen& pen, CRubyState& ruby, CStaticPiece& piece, int width, int height);
  void NewLine(CPen& pen, CRubyState& ruby, bool wrapped);
  void BeginRuby(const CPen& pen, CRubyState& ruby, const CStaticRubyPiece& piece);
  void EndRuby(const CPen& pen, CRubyState& ruby, const CFontStyle* style);

  std::map<int, CFontStyle> m_styles;
  // Whether each character code is a no-break character, up to the largest such code: the
  // layout asks about the characters that fit on a line, and the next ones, by one look each.
  std::vector<bool> m_noBreakCodes;
  int m_wrapWidth;
  int m_reserved1;
  int m_reserved2;
  int m_lineGap = 8;
  int m_letterSpacing = 0;
  int m_minLineHeight = 8;
  std::string m_rubyFace = "G";
  int m_rubySize = 8;
  int m_rubyOffset = 0;
  std::uint8_t m_rubySampling = 0;
  std::string m_baseFolder;
  bool m_rubyEnabled = true;
  int m_firstIndent = 0;
  int m_wrapIndent = 0;
  bool m_noBreakEnabled = false;
  int m_extentWidth = 0;
  int m_extentHeight = 0;
  int m_rubyCounter = 0;
  CBands m_bands;
  bool m_focusRetest = false;
  bool m_listening = false;
};

// Lays the markup out in a temporary StaticText (style 999 = the given one, ruby ignored) and
// gives its rectangle. With a no-break set, it is copied in and applied.
void MeasureStaticText(CIntRect& out, int x, int y, const std::string& markup, int wrapWidth,
                       const CFontStyle& style, int rubySize, int rubyOffset, int wrapIndent,
                       const std::set<std::string>* noBreak);
// (x, y, x + width, y + height) of the picture from the image cache; a missing picture shows
// the load warning and gives width and height 0.
void GetImageItemRect(CIntRect& out, int x, int y, const CFilePath& path);
