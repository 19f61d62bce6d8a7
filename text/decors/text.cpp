/*
 * Turns markup into timed, laid-out items and a picture to draw from, and switches how that text
 * is shown. Prepare runs BuildText, where parsing comes first because the later steps work on
 * m_items, and the picture comes last because it takes the measured content size. After that
 * m_typingState steers drawing, hit tests and the answers about running time; string messages and
 * picture effects change it. ReleaseActions drops the built result but keeps the markup and
 * settings, so Prepare can build the text again.
 */
#include "text/decors/text.h"

#include <algorithm>

#include "decor/core/decor_kind.h"
#include "decor/core/stage_services.h"
#include "foundation/exception.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant.h"
#include "text/decors/markup_record_builder.h"
#include "text/markup/markup_writer.h"

namespace {

// Source-file id and lines of this file's reports.
constexpr int kTextFileId = 20812;
constexpr int kLineParseFailed = 120;

// The log brackets by code (kLogBracket*): what goes before and after the text.
struct CLogBracket {
  const char* before;
  const char* after;
};
// Shift-JIS bytes: "　", "「", "」", "『", "』", "（", "）", "［", "］".
constexpr CLogBracket kLogBrackets[] = {
    {"", ""},
    {"\x81\x40", ""},
    {"\x81\x75", "\x81\x76"},
    {"\x81\x77", "\x81\x78"},
    {"\x81\x69", "\x81\x6A"},
    {"\x81\x6D", "\x81\x6E"},
    {" &'", "&'"},
    {" &\"", "&\""},
};

// The blanks the log leaves out: the space and the ideographic space.
bool IsLogBlank(const std::string& character) {
  // The ideographic space takes two Shift-JIS bytes, so the whole string is compared; its first
  // byte alone also begins other characters.
  return character == " " || character == "\x81\x40";
}

}  // namespace

namespace {

// The records the Text decor parses its markup into.
struct CTextItemRecords {
  using Base = CTextItem;
  using Style = CTextStyleItem;
  using Character = CTextCharItem;
  using Wait = CTextWaitItem;
  using Break = CTextBreakItem;
  using Image = CTextImageItem;
  using Sound = CTextSoundItem;
  using Ruby = CTextRubyItem;
  using RubyEnd = CTextRubyEndItem;
  using Space = CTextSpaceItem;
};

}  // namespace

CText::CText(int x, int y, int orderKey, int width, int height, const std::string& markup)
    : CTypingTextDecor(x, y, orderKey, width, height), m_markup(markup) {
  m_markupBytes.Hold(StringHeapBytes(m_markup));
  m_picture.ChargeTo(&DecorBytes());
  m_wrap = true;
  m_typingState = kTextTyping;
  // An interval of 0 takes nothing from the budget in WalkTimeLine, so text in the base style is
  // all reached at the same moment.
  m_baseStyle.interval = 0;
  m_baseStyle.speed = 0;
}

// Items, picture, effect and typing time keep their defaults, so the copy needs its own Prepare. A
// glyph mode the source has already resolved from 4 to 1 or 3 is copied as resolved.
CText::CText(const CText& other)
    : CTypingTextDecor(other),
      m_markup(other.m_markup),
      m_glyphMode(other.m_glyphMode),
      m_id(other.m_id),
      m_voice(other.m_voice),
      m_logBracket(other.m_logBracket),
      m_voiceRepeat(other.m_voiceRepeat),
      m_voiceVolume(other.m_voiceVolume),
      m_voicePan(other.m_voicePan),
      m_voiceFrequency(other.m_voiceFrequency) {
  m_markupBytes.Hold(StringHeapBytes(m_markup));
  m_picture.ChargeTo(&DecorBytes());
  m_typingState = kTextTyping;
}

CText::~CText() { FinishAction(*this, m_effect); }

void CText::SetSize(int width, int height) {
  m_width = width;
  m_height = height;
}

void CText::SetVoice(const std::string& id, const CFilePath& voice, int bracket, bool repeat,
                     float volume, float pan, float frequency) {
  m_id = id;
  m_voice = voice;
  m_logBracket = bracket;
  m_voiceRepeat = repeat;
  m_voiceVolume = volume;
  m_voicePan = pan;
  m_voiceFrequency = frequency;
}

// ---- The text ----

void CText::ParseMarkup(bool closeAll) {
  // Parsing starts from the base style but does not clear m_items; BuildText does that beforehand,
  // and CheckMarkup afterwards through ReleaseActions.
  m_markupState.current = m_baseStyle;
  CMarkupRecordBuilder<CTextItemRecords> builder(m_items);
  ParseMarkupText(m_markup, EMarkupDialect::kText, MarkupSettings(true), m_markupState, builder,
                  closeAll);
}

void CText::CheckMarkup() {
  ParseMarkup(true);
  ReleaseActions();
}

void CText::BuildText() {
  // Item indexes start at 0, so -1 means that not even the first item has been handled.
  m_lastRendered = m_lastFired = m_lastSettled = -1;
  m_rendered = false;
  m_contentWidth = m_contentHeight = 0;
  m_typingState = kTextErased;
  m_elapsed = 0;
  m_items.clear();
  m_markupState.Reset(m_baseStyle);
  try {
    // Handlers are tried in order, so the bound exception is named first and passes on unchanged;
    // other CException errors become the internal error.
    ParseMarkup(true);
  } catch (const CException_Bound&) {
    throw;  // its box names the bound
  } catch (const CException&) {
    RaiseScriptInternalError(kTextFileId, kLineParseFailed);
  }
  m_totalTypingTime = ComputeTypingTime();
  // Mode 4 is settled once, here. The result replaces it, so a later build keeps the same choice.
  if (m_glyphMode == 4) m_glyphMode = IsAntiText() ? 3 : 1;
  Layout();
  if (m_horizontal) {
    AlignHorizontal();
  } else {
    AlignVertical();
  }
  m_picture.Free();
  // A text without extent gets no picture, which is why drawing and hit tests ask IsAllocated
  // first. The fill of 0 leaves the pixels between glyphs transparent.
  if (m_contentWidth != 0 && m_contentHeight != 0 &&
      m_picture.CreateFilled(m_contentWidth, m_contentHeight, 0) == CSurface::kOk) {
    m_picture.SetHasAlpha(true);
  }
}

std::string CText::BuildLogMarkup() const {
  std::string text;
  for (const auto& item : m_items) {
    switch (item->GetKind()) {
      case kTextItemCharacter: {
        const std::string& character = static_cast<const CTextCharItem&>(*item).character;
        if (!IsLogBlank(character)) AppendMarkupCharacter(text, character);
        break;
      }
      case kTextItemImage:
        AppendImageTag(text, static_cast<const CTextImageItem&>(*item).path);
        break;
      case kTextItemRuby:
        AppendRubyTag(text, static_cast<const CTextRubyItem&>(*item).rubyText);
        break;
      case kTextItemRubyEnd: text += "</RUBY>"; break;
      default: break;
    }
  }
  // Codes run from 1 to 8 and the table from 0, so code 3 reads entry 2, the corner brackets. A
  // code outside the range, such as 0 or 9, becomes 1 and adds nothing.
  const int code = m_logBracket >= 1 && m_logBracket <= 8 ? m_logBracket : kLogBracketNone;
  const CLogBracket& bracket = kLogBrackets[code - 1];
  return bracket.before + text + bracket.after;
}

// ---- Messages and requests ----

void CText::ReceiveMessage(const CVariant& message) {
  // Other kinds of message, and strings that match none of the three words, change nothing.
  if (message.GetKind() != kKindString) return;
  const std::string& text = message.GetString();
  if (text == "Erase") {
    SetTypingState(kTextErased);
  } else if (text == "Typing") {
    SetTypingState(kTextTyping);
  } else if (text == "TypeOut") {
    TypeOut();
  }
}

void CText::RunAction(CAction& request) {
  if (request.GetCategory() != kCategoryPictureEffect) {
    CSurfaceDecor::RunAction(request);
    return;
  }
  TakePictureEffect(*this, m_effect, request);
  // This state makes DrawSelf complete the picture and show it whole, even if typing was still
  // under way.
  SetTypingState(kTextPictureEffect);
}

// ---- Life ----

int CText::Prepare() {
  m_prepared = true;
  BuildText();
  return 0;
}

void CText::ReleaseActions() {
  m_items.clear();
  m_markupState.Reset(m_baseStyle);
  m_picture.Free();
  FinishAction(*this, m_effect);
  CSurfaceDecor::ReleaseActions();
}

CDecor* CText::Clone() const { return new CText(*this); }

int CText::GetKind() const { return kDecorText; }

// Answers the measured content, not the box given to SetSize; both values are 0 until the text is
// built.
void CText::GetSize(int& width, int& height) {
  width = m_contentWidth;
  height = m_contentHeight;
}

// ---- Actions ----

bool CText::IsActionRunning(int channel) {
  if (CSurfaceDecor::IsActionRunning(channel) || IsSlotRunning(channel, m_effect)) return true;
  return ChannelIncludesEffect(channel) && m_typingState == kTextTyping;
}

unsigned CText::GetRestActionTime(int channel) {
  unsigned rest = SlotRestTime(channel, m_effect, CSurfaceDecor::GetRestActionTime(channel));
  if (ChannelIncludesEffect(channel) && m_typingState == kTextTyping) {
    // With a total of 900 and 300 elapsed, 600 ms remain, and the longer of this and the other
    // actions counts. A negative difference must not reach the cast, where it would become a huge
    // unsigned time.
    const int typing = m_totalTypingTime - m_elapsed;
    if (typing > 0) rest = std::max(rest, static_cast<unsigned>(typing));
  }
  return rest;
}

bool CText::HasContent(const CTransform2D& transform) {
  return m_typingState != kTextErased && IsEffectivelyVisible() &&
         ContentTransform(transform).IsVisible();
}
