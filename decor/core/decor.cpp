// Construction, copy, destruction and the lifecycle operations of CDecor, and the virtual
// operations whose base bodies do nothing or answer the plain default.

#include "decor/core/decor.h"

#include <string>
#include <utility>

#include "decor/core/action.h"
#include "decor/core/decor_bound.h"
#include "foundation/exception.h"
#include "foundation/instance_number.h"
#include "raster/surface.h"
#include "script/values/script_errors.h"

namespace {

// Source-file id of the decor's errors, and the line that names the bound on decors.
constexpr int kDecorFileId = 20036;
constexpr int kTooManyDecorsLine = 96;
constexpr int kDecorBytesLine = 97;

// The decors alive and the bound in force. Decors live on the main thread only.
size_t g_decorCount = 0;
size_t g_decorBound = kMaxDecors;

// Counts a decor being made, or ends the run when it would pass the bound.
void CountNewDecor() {
  if (g_decorCount >= g_decorBound) {
    RaiseScriptError(kDecorFileId, kTooManyDecorsLine,
                     "more than " + std::to_string(g_decorBound) + " decors at once");
  }
  ++g_decorCount;
}

// The bytes all decors hold; a charge past the bound ends the run naming it.
class CDecorByteAccount : public CByteAccount {
 public:
  CDecorByteAccount() : CByteAccount(kMaxDecorBytes) {}

 private:
  [[noreturn]] void Refuse(size_t bytes) override {
    try {
      RaiseScriptError(kDecorFileId, kDecorBytesLine,
                       "decors growing by " + std::to_string(bytes) + " bytes, past the " +
                           std::to_string(GetBound()) + " bytes all decors may hold together");
    } catch (const CException_Internal& shown) {
      throw CException_Bound(shown.GetMessage());
    }
  }
};

}  // namespace

size_t GetDecorCount() { return g_decorCount; }

CByteAccount& DecorBytes() {
  // Never destroyed: decors that static objects hold are deleted after every static is.
  static CDecorByteAccount* const account = new CDecorByteAccount;
  return *account;
}

std::unique_ptr<CSurface> MakeDecorPicture() {
  auto picture = std::make_unique<CSurface>();
  picture->ChargeTo(&DecorBytes());
  return picture;
}

void* CDecorObjectBytes::operator new(size_t size) {
  DecorBytes().Charge(size);
  try {
    return ::operator new(size);
  } catch (...) {
    DecorBytes().Release(size);
    throw;
  }
}

void CDecorObjectBytes::operator delete(void* object, size_t size) {
  ::operator delete(object);
  DecorBytes().Release(size);
}

void* CDecor::operator new(size_t size) {
  DecorBytes().Charge(size);
  try {
    return AllocateClassObject(size);
  } catch (...) {
    DecorBytes().Release(size);
    throw;
  }
}

void CDecor::operator delete(void* p, size_t size) {
  FreeClassObject(p, size);
  DecorBytes().Release(size);
}

size_t SetDecorBound(size_t bound) { return std::exchange(g_decorBound, bound); }

CDecor::CDecor(int x, int y, int orderKey)
    : m_transform(x, y, 1.0, 1.0, 1.0, 0.0),
      m_orderKey(orderKey),
      m_instanceNumber(NextInstanceNumber()) {
  CountNewDecor();
}

CDecor::CDecor(const CDecor& other)
    : m_spaceKind(other.m_spaceKind),
      m_started(other.m_started),
      m_suspended(other.m_suspended),
      m_shown(other.m_shown),
      m_dirty(other.m_dirty),
      // A copy has not been attached yet; the parent it joins takes the mark (AddChild).
      m_changed(true),
      m_extraEnabled(other.m_extraEnabled),
      m_originSet(other.m_originSet),
      m_effectivelyVisible(other.m_effectivelyVisible),
      m_tempo(other.m_tempo),
      m_parent(other.m_parent),
      m_currentRect(other.m_currentRect),
      m_previousRect(other.m_previousRect),
      m_pendingRects(other.m_pendingRects),
      m_updateRects(other.m_updateRects),
      m_transform(other.m_transform),
      m_origin(other.m_origin),
      m_extraMatrix(other.m_extraMatrix),
      m_orderKey(other.m_orderKey),
      m_instanceNumber(NextInstanceNumber()),
      m_hitMode(other.m_hitMode),
      m_exiting(other.m_exiting),
      m_moveDirection(other.m_moveDirection),
      m_stage(other.m_stage),
      m_context(other.m_context) {
  CountNewDecor();
  for (int i = 0; i < 4; ++i) m_propagation[i] = other.m_propagation[i];
}

CDecor::~CDecor() {
  --g_decorCount;
  ClearRunFlags();
  // The rectangles the children hand over on their way out go nowhere: the mark stops here.
  m_changed = true;
  RemoveAllChildren();
  PurgeRemovedChildren();
}

void CDecor::ResetDrawState() {
  m_moveDirection = 0.0;
  m_started = true;
  m_suspended = false;
  m_shown = false;
  m_extraEnabled = false;
  m_effectivelyVisible = false;
  m_exiting = false;
  m_dirty = false;
  m_currentRect = CIntRect();
  m_previousRect = CIntRect();
  m_pendingRects.clear();
  m_updateRects.Clear();
  InvalidateTree();
}

void CDecor::FinishActionSlot(std::unique_ptr<CAction>& slot) { FinishAction(*this, slot); }

void CDecor::Suspend() {
  m_suspended = true;
  ForEachChildSafely([](CDecor* child) { child->Suspend(); });
}

void CDecor::Resume() {
  ForEachChildSafely([](CDecor* child) { child->Resume(); });
  m_suspended = false;
}

void CDecor::LockInput() {}
void CDecor::UnlockInput() {}
bool CDecor::GetExtraDirtyRect(CIntRect&) { return false; }
void CDecor::OnShown() {}
void CDecor::OnHidden() {}
void CDecor::OnEnter(int) {}
void CDecor::OnEnterEnd(int) {}
void CDecor::OnExit() {}
void CDecor::OnExitEnd() {}
bool CDecor::IsScriptObject() { return false; }
bool CDecor::IsControl() { return false; }
bool CDecor::Is3DNode() { return false; }

CExecutionContext* CDecor::GetContext() { return m_context; }
CExecutionContext* CDecor::GetChildContext() { return m_context; }

CExecutionContext* CDecor::FindScriptContext() {
  return m_parent ? m_parent->FindScriptContext() : m_context;
}

void CDecor::Link() {
  ForEachChildSafely([](CDecor* child) { child->Link(); });
}

void CDecor::Unlink() {
  ForEachChildSafely([](CDecor* child) { child->Unlink(); });
}

// ---- Ticking ----

bool CDecor::TicksOnlyThroughActions() { return false; }

void CDecor::TickMarkedChildren(unsigned scaledMs) {
  ForEachChildSafely([scaledMs](CDecor* child) {
    if (child->m_ticking) child->Tick(scaledMs);
  });
}

void CDecor::SettleTicking() {
  // The mark a child carries now counts, however it came by it during this tick (an action of a
  // sibling, or of this decor, may have started one there).
  if (!AnyChildCarries(&CDecor::m_ticking)) m_ticking = false;
}
