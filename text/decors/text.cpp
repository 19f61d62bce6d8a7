#include "text/decors/text.h"

#include <algorithm>
#include <cmath>

#include "decor/core/decor_kind.h"
#include "decor/core/rect_list.h"
#include "decor/core/shared_text_scale.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "decor/core/update_region.h"
#include "foundation/curves.h"
#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/sjis_string.h"
#include "platform/audio_device.h"
#include "raster/draw_image.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant.h"
#include "text/decors/markup_record_builder.h"
#include "text/decors/typing_dirty_rects.h"
#include "text/decors/typing_sounds.h"
#include "text/fonts/glyph_drawing.h"
#include "text/markup/markup_writer.h"

namespace {

// Source-file id and lines of this file's reports.
constexpr int kFileId = 20812;
constexpr int kLineParseFailed = 120;

// A pixel hits when its alpha times the opacity, truncated, exceeds this.
constexpr int kHitAlphaThreshold = 64;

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
  return character == " " || character == "\x81\x40";
}

bool IsRubyChildName(const std::string& name) { return name.compare(0, 4, "RUBY") == 0; }

CTransform2D Translation(int x, int y) {
  CTransform2D move;
  move.matrix.m20 = x;
  move.matrix.m21 = y;
  return move;
}

// The item's rectangle with its top-left corner at 0, 0.
CIntRect CellOf(const CTextPlacedItem& item) {
  return CIntRect(0, 0, item.rect.Width(), item.rect.Height());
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
    : CSurfaceDecor(x, y, orderKey, 1, 0), m_markup(markup), m_width(width), m_height(height) {
  m_baseStyle.size = 24;
  m_baseStyle.interval = 0;
  m_baseStyle.speed = 0;
}

CText::CText(const CText& other)
    : CSurfaceDecor(other),
      m_markup(other.m_markup),
      m_width(other.m_width),
      m_height(other.m_height),
      m_charSpace(other.m_charSpace),
      m_lineSpace(other.m_lineSpace),
      m_lineMin(other.m_lineMin),
      m_baseFolder(other.m_baseFolder),
      m_glyphMode(other.m_glyphMode),
      m_horizontal(other.m_horizontal),
      m_vAlign(other.m_vAlign),
      m_hAlign(other.m_hAlign),
      m_fixedWidth(other.m_fixedWidth),
      m_startDelay(other.m_startDelay),
      m_shortWait(other.m_shortWait),
      m_longWait(other.m_longWait),
      m_baseSize(other.m_baseSize),
      m_baseSpeed(other.m_baseSpeed),
      m_baseInterval(other.m_baseInterval),
      m_rubySize(other.m_rubySize),
      m_rubyOffset(other.m_rubyOffset),
      m_baseStyle(other.m_baseStyle),
      m_indentHead(other.m_indentHead),
      m_indentNext(other.m_indentNext),
      m_reportTyping(other.m_reportTyping),
      m_id(other.m_id),
      m_voice(other.m_voice),
      m_logBracket(other.m_logBracket),
      m_voiceRepeat(other.m_voiceRepeat),
      m_voiceVolume(other.m_voiceVolume),
      m_voicePan(other.m_voicePan),
      m_voiceFrequency(other.m_voiceFrequency) {}

CText::~CText() { FinishAction(*this, m_effect); }

void CText::SetSize(int width, int height) {
  m_width = width;
  m_height = height;
}

void CText::SetBaseSize(int size) {
  m_baseSize = size;
  m_baseStyle.size = size;
}

void CText::SetBaseSpeed(int speed) {
  m_baseSpeed = speed;
  m_baseStyle.speed = static_cast<uint32_t>(speed);
}

void CText::SetBaseInterval(int interval) {
  m_baseInterval = interval;
  m_baseStyle.interval = static_cast<uint32_t>(interval);
}

void CText::SetStyleSize(float size) { m_baseStyle.size = static_cast<int>(size); }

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

CMarkupSettings CText::MarkupSettings() const {
  CMarkupSettings settings;
  settings.version = GetSpaceKind();
  settings.baseSize = m_baseSize;
  settings.baseSpeed = m_baseSpeed;
  settings.baseInterval = m_baseInterval;
  settings.shortWait = m_shortWait;
  settings.longWait = m_longWait;
  settings.startDelay = m_startDelay;
  settings.baseFolder = m_baseFolder;
  return settings;
}

void CText::ParseMarkup(bool closeAll) {
  m_markupState.current = m_baseStyle;
  CMarkupRecordBuilder<CTextItemRecords> builder(m_items);
  ParseMarkupText(m_markup, EMarkupDialect::kText, MarkupSettings(), m_markupState, builder,
                  closeAll);
}

void CText::CheckMarkup() {
  ParseMarkup(true);
  ReleaseActions();
}

void CText::BuildText() {
  m_lastRendered = m_lastFired = m_lastSettled = -1;
  m_rendered = false;
  m_contentWidth = m_contentHeight = 0;
  m_typingState = kTextErased;
  m_elapsed = 0;
  m_items.clear();
  m_markupState.Reset(m_baseStyle);
  try {
    ParseMarkup(true);
  } catch (const CException&) {
    RaiseScriptInternalError(kFileId, kLineParseFailed);
  }
  m_totalTypingTime = ComputeTypingTime();
  if (m_glyphMode == 4) m_glyphMode = IsAntiText() ? 3 : 1;
  Layout();
  if (m_horizontal) {
    AlignHorizontal();
  } else {
    AlignVertical();
  }
  m_picture.Free();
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
  const int code = m_logBracket >= 1 && m_logBracket <= 8 ? m_logBracket : kLogBracketNone;
  const CLogBracket& bracket = kLogBrackets[code - 1];
  return bracket.before + text + bracket.after;
}

// ---- Typing ----

template <class Visit>
bool CText::WalkTimeLine(Visit&& visit) const {
  int budget = m_elapsed;
  const CTextStyle* style = &m_baseStyle;
  for (size_t index = 0; index < m_items.size(); ++index) {
    if (budget < 0) return false;
    const CTextItem& item = *m_items[index];
    const int kind = item.GetKind();
    if (kind == kTextItemStyle) style = &static_cast<const CTextStyleItem&>(item).style;
    visit(static_cast<int>(index), item, *style, budget);
    if (IsPlacedTextItem(item)) {
      budget -= static_cast<int>(style->interval);
    } else if (kind == kTextItemWait) {
      budget -= static_cast<const CTextWaitItem&>(item).milliseconds;
    }
  }
  return true;
}

void CText::SendToRubies(const char* message) {
  SendMessageTo("RUBY*", MakeStringVariant(message));
}

void CText::SetTypingState(int state) {
  if (state == kTextErased || state == kTextTyping) {
    SendToRubies("Erase");
  } else if (m_typingState != state) {
    SendToRubies("TypeOut");
    // The whole text shows its rubies too, those typing had not reached included.
    for (const auto& [name, child] : GetChildren()) {
      if (IsRubyChildName(name)) child->SetVisible(true, false);
    }
  }
  m_typingState = state;
  m_elapsed = 0;
  m_lastFired = m_lastSettled = -1;
  MarkDirty();
}

void CText::TypeOut() {
  if (m_typingState != kTextTypedOut) ReportTypingEnd();
  SetTypingState(kTextTypedOut);
}

void CText::ReportTypingEnd() {
  CExecutionContext* context = GetContext();
  if (context == nullptr) return;
  if (!m_id.empty()) {
    context->OnTextLogged(m_id, BuildLogMarkup(), m_voice, m_logBracket != kLogBracketNone, false);
  }
  if (!m_reportTyping) return;
  const CIntPoint end(m_endPoint.x, m_endPoint.y + (m_endMaxY - m_endPoint.y) / 2);
  context->OnTextEnd(this, end, m_markupState.characterCount);
}

void CText::FireTypingEvents() {
  const bool canPlay = GetContext() != nullptr && platform::SoundDeviceAvailable();
  WalkTimeLine([&](int index, const CTextItem& item, const CTextStyle& style, int budget) {
    if (index <= m_lastFired) return;
    switch (item.GetKind()) {
      case kTextItemCharacter:
      case kTextItemImage:
        if (canPlay && !style.sound.GetRawName().empty()) {
          if (CStageSound* system = GetContext()->GetSoundSystem())
            PlayTypingSound(*system, style.sound);
        }
        m_lastFired = index;
        break;
      case kTextItemSound:
        if (canPlay) {
          if (CStageSound* system = GetContext()->GetSoundSystem())
            PlayTextSound(*system, static_cast<const CTextSoundItem&>(item).path);
        }
        m_lastFired = index;
        break;
      case kTextItemRuby:
        if (CDecor* child = FindDescendant(static_cast<const CTextRubyItem&>(item).name)) {
          child->SetVisible(true, false);
          child->OnEnter(budget);
          child->Tick(0);
        }
        m_lastFired = index;
        break;
      default: break;
    }
  });
}

void CText::OnEnter(int time) {
  SetTypingState(kTextTyping);
  TickContent(0);
  m_elapsed += time;
  CExecutionContext* context = GetContext();
  if (m_reportTyping && context != nullptr) context->OnTextBegin(this);
}

void CText::TickContent(unsigned scaledMs) {
  const int ms = static_cast<int>(scaledMs);
  switch (m_typingState) {
    case kTextTyping:
      MarkTypingDirty();
      m_elapsed += ms;
      FireTypingEvents();
      MarkTypingDirty();
      if (m_totalTypingTime - m_elapsed <= 0) {
        SetTypingState(kTextTypedOut);
        ReportTypingEnd();
      }
      break;
    case kTextPictureEffect:
      m_elapsed += ms;
      StepActionSlot(*this, m_effect, scaledMs);
      break;
    default: m_elapsed += ms; break;
  }
  CSurfaceDecor::TickContent(scaledMs);
}

void CText::ReceiveMessage(const CVariant& message) {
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
  SetTypingState(kTextPictureEffect);
}

// ---- Life ----

int CText::Prepare() {
  m_prepared = true;
  BuildText();
  return 0;
}

void CText::Start() {
  if (!m_prepared) Prepare();
  if (CExecutionContext* context = GetContext()) {
    if (CSharedTextScale* scale = context->GetSharedTextScale()) scale->Register(this);
  }
  CSurfaceDecor::Start();
}

void CText::Stop() {
  CExecutionContext* context = GetContext();
  if (context != nullptr) {
    if (CSharedTextScale* scale = context->GetSharedTextScale()) scale->Unregister(this);
    if (m_reportTyping) context->OnTextDecorRemoved(this);
  }
  CSurfaceDecor::Stop();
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

void CText::GetSize(int& width, int& height) {
  width = m_contentWidth;
  height = m_contentHeight;
}

double CText::SharedTextScale() {
  CExecutionContext* context = GetContext();
  CSharedTextScale* scale = context != nullptr ? context->GetSharedTextScale() : nullptr;
  return scale != nullptr ? scale->Get() : 1.0;
}

bool CText::IsAntiText() {
  CExecutionContext* context = GetContext();
  CStageManager* manager = context != nullptr ? context->GetStageManager() : nullptr;
  return manager == nullptr || manager->GetShell().IsAntiText();
}

void CText::GetLocalTransform(CTransform2D& out) {
  CSurfaceDecor::GetLocalTransform(out);
  out.alpha *= SharedTextScale();
}

void CText::GetContentTransform(CTransform2D& out) {
  CSurfaceDecor::GetContentTransform(out);
  out.alpha *= SharedTextScale();
}

// ---- Actions ----

bool CText::IsActionRunning(int channel) {
  if (CSurfaceDecor::IsActionRunning(channel) || IsSlotRunning(channel, m_effect)) return true;
  return ChannelIncludesEffect(channel) && m_typingState == kTextTyping;
}

unsigned CText::GetRestActionTime(int channel) {
  unsigned rest = SlotRestTime(channel, m_effect, CSurfaceDecor::GetRestActionTime(channel));
  if (ChannelIncludesEffect(channel) && m_typingState == kTextTyping) {
    const int typing = m_totalTypingTime - m_elapsed;
    if (typing > 0) rest = std::max(rest, static_cast<unsigned>(typing));
  }
  return rest;
}

// ---- Drawing ----

CTransform2D CText::ItemTransform(const CTransform2D& base, const CTextPlacedItem& item,
                                  const CTextStyle& style, int time) const {
  CTransform2D transform = base;
  transform.Compose(Translation(item.rect.left, item.rect.top));
  if (style.effect != 1)
    ApplyTypingEffect(style.effect, style.speed, time, transform, item.rect, style);
  return transform;
}

void CText::RenderChar(const CTextCharItem& item, const CTextStyle& style) {
  if (m_glyphMode == 1) {
    DrawGlyphX1(m_picture, item.character, item.rect, style, m_horizontal);
  } else {
    DrawGlyphX4(m_picture, item.character, item.rect, style, m_horizontal);
  }
}

void CText::RenderImage(const CTextImageItem& item) {
  DrawImage(m_picture, item.picture, Translation(item.rect.left, item.rect.top), nullptr, nullptr,
            1, false, false, false, kNoTint);
  if (item.picture.HasAlpha()) return;
  CIntRect rect;
  if (!ClipRect(rect, item.rect, m_picture.GetBounds())) return;
  for (int y = rect.top; y < rect.bottom; ++y) {
    uint32_t* row = m_picture.GetRow(y);
    for (int x = rect.left; x < rect.right; ++x) row[x] |= 0xFF000000u;
  }
}

void CText::RenderItem(const CTextItem& item, const CTextStyle& style) {
  if (!m_picture.IsAllocated()) return;
  if (item.GetKind() == kTextItemCharacter) {
    RenderChar(static_cast<const CTextCharItem&>(item), style);
  } else if (item.GetKind() == kTextItemImage) {
    RenderImage(static_cast<const CTextImageItem&>(item));
  }
}

void CText::RenderTyped() {
  const bool passedLast =
      WalkTimeLine([&](int index, const CTextItem& item, const CTextStyle& style, int) {
        if (index > m_lastRendered && IsPlacedTextItem(item)) {
          RenderItem(item, style);
          m_lastRendered = index;
        }
      });
  if (!passedLast) return;
  m_lastRendered = static_cast<int>(m_items.size());
  m_rendered = true;
}

void CText::RenderAll() {
  const CTextStyle* style = &m_baseStyle;
  for (size_t index = 0; index < m_items.size(); ++index) {
    const CTextItem& item = *m_items[index];
    if (item.GetKind() == kTextItemStyle) style = &static_cast<const CTextStyleItem&>(item).style;
    if (static_cast<int>(index) > m_lastRendered) RenderItem(item, *style);
  }
  m_lastRendered = static_cast<int>(m_items.size());
  m_rendered = true;
}

void CText::DrawTyped(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  const bool smooth = GetSampling() != 0;
  const auto tint = static_cast<uint32_t>(GetColor());
  WalkTimeLine([&](int, const CTextItem& item, const CTextStyle& style, int time) {
    if (!IsPlacedTextItem(item)) return;
    const auto& placed = static_cast<const CTextPlacedItem&>(item);
    const CTransform2D cell = ItemTransform(transform, placed, style, time);
    DrawImage(target, m_picture, cell, &placed.rect, clip, GetBlend(), smooth, false, false, tint);
  });
}

void CText::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  if (m_items.empty() || !m_picture.IsAllocated()) return;
  const CTransform2D content = ContentTransform(transform);
  const bool smooth = GetSampling() != 0;
  const auto tint = static_cast<uint32_t>(GetColor());
  switch (m_typingState) {
    case kTextTyping:
      if (!m_rendered) RenderTyped();
      DrawTyped(target, content, clip);
      break;
    case kTextTypedOut:
    case kTextPictureEffect:
      if (!m_rendered) RenderAll();
      if (m_typingState == kTextPictureEffect && m_effect) {
        m_effect->DrawPicture(target, m_picture, content, nullptr, clip, GetBlend(), smooth, tint);
      } else {
        DrawImage(target, m_picture, content, nullptr, clip, GetBlend(), smooth, false, false,
                  tint);
      }
      break;
    default: break;
  }
}

void CText::GetDrawBounds(CIntRect& out) {
  out = CIntRect();
  switch (m_typingState) {
    case kTextTyping:
      WalkTimeLine([&](int, const CTextItem& item, const CTextStyle& style, int time) {
        if (!IsPlacedTextItem(item)) return;
        const auto& placed = static_cast<const CTextPlacedItem&>(item);
        CIntRect rect = CellOf(placed);
        ItemTransform(CTransform2D(), placed, style, time).MapRectBounds(rect);
        UnionRect(out, out, rect);
      });
      break;
    case kTextPictureEffect:
      if (m_effect) {
        m_effect->GetBounds(m_contentWidth, m_contentHeight, out);
        break;
      }
      [[fallthrough]];
    case kTextTypedOut: out = CIntRect(0, 0, m_contentWidth, m_contentHeight); break;
    default: break;
  }
}

bool CText::HasContent(const CTransform2D& transform) {
  return m_typingState != kTextErased && IsEffectivelyVisible() &&
         ContentTransform(transform).IsVisible();
}

// ---- Redraw areas ----

void CText::MarkTypingDirty() {
  CTransform2D content;
  GetContentTransform(content);
  bool settling = true;
  WalkTimeLine([&](int index, const CTextItem& item, const CTextStyle& style, int time) {
    if (index <= m_lastSettled || !IsPlacedTextItem(item)) return;
    const auto& placed = static_cast<const CTextPlacedItem&>(item);
    CTransform2D cell = content;
    cell.Compose(Translation(placed.rect.left, placed.rect.top));
    int rest = 0;
    if (style.effect != 1) {
      rest = ApplyTypingEffect(style.effect, style.speed, time, cell, placed.rect, style);
    }
    CIntRect rect = CellOf(placed);
    cell.MapRectBounds(rect);
    m_dirtyRects.Add(rect);
    if (settling && rest <= 0) {
      m_lastSettled = index;
      AddDirtyRect(rect);
    } else {
      settling = false;
    }
  });
}

void CText::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  if (m_items.empty() || m_typingState == kTextErased || !HasContent(transform)) return;
  AddContentDirtyRect(transform);
}

void CText::AddUpdateRects(CUpdateRegion& region, const CTransform2D& transform,
                           const CIntRect* clip) {
  CSurfaceDecor::AddUpdateRects(region, transform, clip);
  m_dirtyRects.AddUpdateRects(region, transform, clip);
}

void CText::FlushDirtyRects(std::vector<CIntRect>& target, const CTransform2D& transform,
                            const CIntRect* clip) {
  CSurfaceDecor::FlushDirtyRects(target, transform, clip);
  m_dirtyRects.Flush(target, transform, clip);
}

void CText::EndFrame() {
  CSurfaceDecor::EndFrame();
  m_dirtyRects.EndFrame();
}

// ---- Hit testing ----

bool CText::HitPlacedItem(const CTextPlacedItem& item, int px, int py, double opacity, bool force) {
  if (!item.rect.Contains(px, py)) return false;
  if (force || GetHitMode() == kHitDetail) {
    if (!m_picture.IsAllocated() || !m_picture.GetBounds().Contains(px, py)) return false;
    const uint32_t alpha = m_picture.GetPixel(px, py) >> 24;
    return static_cast<int>(alpha * opacity) > kHitAlphaThreshold;
  }
  if (GetHitMode() == kHitEllipse) return PointInEllipseF(item.rect, px, py);
  return GetHitMode() == kHitRect;
}

bool CText::HitTestTyped(double x, double y, const CTransform2D& transform, bool force) {
  bool hit = false;
  WalkTimeLine([&](int, const CTextItem& item, const CTextStyle& style, int time) {
    if (hit || !IsPlacedTextItem(item)) return;
    const auto& placed = static_cast<const CTextPlacedItem&>(item);
    const CTransform2D cell = ItemTransform(transform, placed, style, time);
    double lx = x;
    double ly = y;
    cell.InverseMapPoint(lx, ly);
    const int px = static_cast<int>(std::floor(lx)) + placed.rect.left;
    const int py = static_cast<int>(std::floor(ly)) + placed.rect.top;
    hit = HitPlacedItem(placed, px, py, cell.alpha, force);
  });
  return hit;
}

bool CText::HitTestWhole(double x, double y, const CTransform2D& transform, bool force) {
  transform.InverseMapPoint(x, y);
  const int px = static_cast<int>(std::floor(x));
  const int py = static_cast<int>(std::floor(y));
  if (force || GetHitMode() == kHitDetail) {
    if (!m_picture.IsAllocated() || !m_picture.GetBounds().Contains(px, py)) return false;
    const uint32_t alpha = m_picture.GetPixel(px, py) >> 24;
    return static_cast<int>(alpha * transform.alpha) > kHitAlphaThreshold;
  }
  for (const auto& item : m_items) {
    if (IsPlacedTextItem(*item) &&
        HitPlacedItem(static_cast<const CTextPlacedItem&>(*item), px, py, transform.alpha, force))
      return true;
  }
  return false;
}

bool CText::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  if ((GetHitMode() == kHitNone && !force) || !IsEffectivelyVisible()) return false;
  const CTransform2D content = ContentTransform(transform);
  if (!content.IsVisible() || m_items.empty()) return false;
  if (m_typingState == kTextTyping) return HitTestTyped(x, y, content, force);
  if (m_typingState == kTextTypedOut) return HitTestWhole(x, y, content, force);
  return false;
}
