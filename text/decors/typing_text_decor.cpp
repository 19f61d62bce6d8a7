/*
 * Carries the settings, opacity factor and redraw bookkeeping that the typing text decors build
 * on. Start prepares the decor and registers it with the context's shared text scale, and Stop
 * withdraws it. In between, MarkTypingArea collects the areas typing touches, the update and flush
 * passes hand them on after the base's own, and EndFrame ages them. The context is looked up at
 * each use and may be null, so the helpers here have a fallback for that case.
 */
#include "text/decors/typing_text_decor.h"

#include "decor/core/shared_text_scale.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "platform/audio_device.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant.h"

CTypingTextDecor::CTypingTextDecor(int x, int y, int orderKey, int width, int height)
    : CSurfaceDecor(x, y, orderKey, 1, 0), m_width(width), m_height(height) {
  // The style starts at 24 while m_baseSize, which the markup settings carry, starts at 16;
  // SetBaseSize writes both.
  m_baseStyle.size = 24;
}

// The typing fields are left out on purpose of a fresh start: the copy is in state 0, unprepared,
// with its last rendered and settled indexes at -1, so its own Start prepares it. A new setting
// has to be added to this list, or copies fall back to its default.
CTypingTextDecor::CTypingTextDecor(const CTypingTextDecor& other)
    : CSurfaceDecor(other),
      m_width(other.m_width),
      m_height(other.m_height),
      m_charSpace(other.m_charSpace),
      m_lineSpace(other.m_lineSpace),
      m_lineMin(other.m_lineMin),
      m_baseFolder(other.m_baseFolder),
      m_horizontal(other.m_horizontal),
      m_vAlign(other.m_vAlign),
      m_hAlign(other.m_hAlign),
      m_wrap(other.m_wrap),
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
      m_report(other.m_report) {}

CTypingTextDecor::~CTypingTextDecor() = default;

void CTypingTextDecor::SetBaseSize(int size) {
  m_baseSize = size;
  m_baseStyle.size = size;
}

void CTypingTextDecor::SetBaseSpeed(int speed) {
  m_baseSpeed = speed;
  m_baseStyle.speed = static_cast<uint32_t>(speed);
}

void CTypingTextDecor::SetBaseInterval(int interval) {
  m_baseInterval = interval;
  m_baseStyle.interval = static_cast<uint32_t>(interval);
}

CMarkupSettings CTypingTextDecor::MarkupSettings(bool withStartDelay) const {
  CMarkupSettings settings;
  settings.version = GetSpaceKind();
  settings.baseSize = m_baseSize;
  settings.baseSpeed = m_baseSpeed;
  settings.baseInterval = m_baseInterval;
  settings.shortWait = m_shortWait;
  settings.longWait = m_longWait;
  settings.startDelay = withStartDelay ? m_startDelay : 0;
  settings.baseFolder = m_baseFolder;
  return settings;
}

CTextFlowRules CTypingTextDecor::FlowRules() const {
  CTextFlowRules rules;
  rules.horizontal = m_horizontal;
  rules.wrap = m_wrap;
  rules.width = m_width;
  rules.height = m_height;
  rules.charSpace = m_charSpace;
  rules.lineSpace = m_lineSpace;
  rules.lineMin = m_lineMin;
  rules.indentHead = m_indentHead;
  rules.indentNext = m_indentNext;
  return rules;
}

void CTypingTextDecor::SendToRubies(const char* message) {
  SendMessageTo("RUBY*", MakeStringVariant(message));
}

double CTypingTextDecor::SharedTextScale() {
  CExecutionContext* context = GetContext();
  CSharedTextScale* scale = context != nullptr ? context->GetSharedTextScale() : nullptr;
  // Without a context or a scale the factor is 1, which leaves the opacity as the base computed
  // it.
  return scale != nullptr ? scale->Get() : 1.0;
}

bool CTypingTextDecor::IsAntiText() {
  CExecutionContext* context = GetContext();
  CStageManager* manager = context != nullptr ? context->GetStageManager() : nullptr;
  return manager == nullptr || manager->GetShell().IsAntiText();
}

CStageSound* CTypingTextDecor::TypingSoundSystem() {
  CExecutionContext* context = GetContext();
  if (context == nullptr || !platform::SoundDeviceAvailable()) return nullptr;
  return context->GetSoundSystem();
}

void CTypingTextDecor::MarkTypingArea(int index, const CIntRect& area, int rest, bool& settling) {
  m_typingDirty.Add(area);
  NoteChange();
  // With one flag kept through a walk in index order, m_lastSettled moves only over an unbroken
  // run of finished elements. Rests of 0, 0, 40, 0 at indexes 0 to 3 leave it at 1: element 2
  // clears the flag, and element 3 has to wait for a later walk although its effect is over.
  if (settling && rest <= 0) {
    m_lastSettled = index;
    AddDirtyRect(area);
  } else {
    settling = false;
  }
}

void CTypingTextDecor::Start() {
  if (!m_prepared) Prepare();
  if (CExecutionContext* context = GetContext()) {
    if (CSharedTextScale* scale = context->GetSharedTextScale()) scale->Register(this);
  }
  CSurfaceDecor::Start();
}

void CTypingTextDecor::Stop() {
  if (CExecutionContext* context = GetContext()) {
    // Start gave the scale a pointer to this decor, so it has to be withdrawn here before the
    // decor can go away.
    if (CSharedTextScale* scale = context->GetSharedTextScale()) scale->Unregister(this);
    if (m_report) context->OnTextDecorRemoved(this);
  }
  CSurfaceDecor::Stop();
}

void CTypingTextDecor::GetLocalTransform(CTransform2D& out) {
  CSurfaceDecor::GetLocalTransform(out);
  // The factor multiplies what the base set: an alpha of 0.5 with a factor of 0.5 gives 0.25.
  out.alpha *= SharedTextScale();
}

void CTypingTextDecor::GetContentTransform(CTransform2D& out) {
  CSurfaceDecor::GetContentTransform(out);
  out.alpha *= SharedTextScale();
}

void CTypingTextDecor::AddUpdateRects(CUpdateRegion& region, const CTransform2D& transform,
                                      const CIntRect* clip) {
  CSurfaceDecor::AddUpdateRects(region, transform, clip);
  m_typingDirty.AddUpdateRects(region, transform, clip);
}

CIntRect CTypingTextDecor::GetShownRect() {
  CIntRect shown;
  // An invisible decor yields the default rectangle, which FlushDirtyRects takes as nothing to
  // add.
  if (!IsEffectivelyVisible()) return shown;
  GetDrawBounds(shown);
  if (shown.IsEmpty()) return shown;
  CTransform2D content;
  GetContentTransform(content);
  content.MapRectBounds(shown);
  return shown;
}

void CTypingTextDecor::FlushDirtyRects(std::vector<CIntRect>& target, const CTransform2D& transform,
                                       const CIntRect* clip) {
  // The area the decor last drew as a whole, which the base hands on, leaves out the pieces that
  // settled since, and a text whose typing ends in the frame that takes it away has not drawn
  // itself whole yet.
  CIntRect shown = GetShownRect();
  if (!shown.IsEmpty()) {
    transform.MapRectBounds(shown);
    if (clip != nullptr) ClipRect(shown, shown, *clip);
  }
  // The shown area was worked out before this call, so nothing the base resets while flushing can
  // change it.
  CSurfaceDecor::FlushDirtyRects(target, transform, clip);
  m_typingDirty.Flush(target, transform, clip);
  // Tested a second time because the mapping and clipping above may have left nothing.
  if (!shown.IsEmpty()) target.push_back(shown);
}

void CTypingTextDecor::EndFrame() {
  CSurfaceDecor::EndFrame();
  // An area touched in frame 1 becomes the previous one here, so a flush during frame 2 can still
  // hand it on. If frame 2 adds nothing, its own end empties both rectangles and the change notes
  // stop.
  m_typingDirty.EndFrame();
  // The area kept from this frame is forgotten at the next frame's end, which must reach here.
  if (m_typingDirty.KeepsArea()) NoteChange();
}
