/*
 * Keeps a still picture of another decor's drawing. Start creates a blank picture; a message leads
 * to Capture, which resolves the decor and draws it into that picture; DrawSelf then shows the
 * result through the base class. Two fields steer this: the capture rectangle, empty until the
 * first capture, and a flag that is set only while the captured decor draws.
 */
#include "decor/library/snapshot.h"

#include "decor/core/decor_kind.h"
#include "decor/core/decor_path.h"
#include "raster/surface.h"
#include "script/values/command_value.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"

namespace {

constexpr int kSnapshotFileId = 20336;
constexpr int kLineCaptureMissing = 74;
constexpr int kLineNoStage = 79;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Named targets are found from the root decor of the nearest script context.
constexpr int kSnapshotLookupBase = 2;

}  // namespace

CSnapshot::CSnapshot(int x, int y, int orderKey, int blendMode, std::uint8_t sampling)
    : CImageBase(x, y, orderKey, CFilePath(), blendMode, sampling) {}

// m_capturing is left out, so a copy starts with it false even if the source is in mid-capture.
CSnapshot::CSnapshot(const CSnapshot& other) : CImageBase(other), m_capture(other.m_capture) {}

void CSnapshot::Start() {
  CreatePicture(kScreenWidth, kScreenHeight);
  if (CSurface* picture = GetSurface()) picture->FillRect(0, nullptr);
  CImageBase::Start();
}

CDecor* CSnapshot::Clone() const { return new CSnapshot(*this); }

int CSnapshot::GetKind() const { return kDecorSnapshot; }

void CSnapshot::ReceiveMessage(const CVariant& message) {
  const CCommandValue* command = message.GetKind() == kKindCommand ? message.GetCommand() : nullptr;
  if (command == nullptr || command->GetName() != "Snapshot") return;
  std::string target;
  command->ReadParams({{"target", &target}});
  Capture(target);
}

void CSnapshot::Capture(const std::string& targetPath) {
  EndPictureEffect();
  // Set before the drawing below, because the same rectangle serves there as the clip.
  m_capture = CIntRect(0, 0, kScreenWidth, kScreenHeight);
  CDecor* captured = nullptr;
  if (!targetPath.empty()) {
    // A missing base decor and an unknown path end in the same error.
    CDecor* base = ResolveTargetDecor(this, kSnapshotLookupBase);
    captured = base ? base->FindByPath(targetPath) : nullptr;
    if (captured == nullptr) RaiseScriptInternalError(kSnapshotFileId, kLineCaptureMissing);
  } else {
    CExecutionContext* context = GetContext();
    CExecutionContext* stage = context ? context->GetStageContext() : nullptr;
    captured = stage ? stage->GetRootDecor() : nullptr;
    if (captured == nullptr) RaiseScriptInternalError(kSnapshotFileId, kLineNoStage);
  }
  CSurface* picture = GetSurface();
  if (picture != nullptr) {
    m_capturing = true;
    // Drawn under a default transform, so the placement given by the captured decor's parents does
    // not enter the picture.
    captured->Draw(*picture, CTransform2D(), &m_capture);
    m_capturing = false;
  }
  MarkDirty();
}

void CSnapshot::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  if (m_capturing || m_capture.IsEmpty()) return;
  CImageBase::DrawSelf(target, transform, clip);
}
