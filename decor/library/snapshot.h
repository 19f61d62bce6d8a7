#pragma once
// CSnapshot: the Snapshot decor (kind 3007), a picture decor whose 800 x 600 picture is a still
// capture of the stage, or of one decor of it, taken when it receives the message "Snapshot"
// (parameter "target": the path of the decor to capture, from the root decor of the nearest
// script context; empty: the stage's root). It shows nothing before the first capture and keeps
// each capture however the stage changes. While it captures it draws nothing of itself, so a
// snapshot inside the captured subtree never reads the picture it is writing.

#include <cstdint>

#include "decor/library/image.h"

class CSnapshot : public CImageBase {
 public:
  CSnapshot(int x, int y, int orderKey, int blendMode, std::uint8_t sampling);
  CSnapshot(const CSnapshot& other);

  // Creates the 800 x 600 picture (transparent black), then the picture decor's start.
  void Start() override;
  CDecor* Clone() const override;
  // "Snapshot" captures; every other message is ignored. A named target that cannot be found
  // is the fatal "Internal Error".
  void ReceiveMessage(const CVariant& message) override;
  int GetKind() const override;
  // The captured part: empty before the first capture, then {0, 0, 800, 600}.
  const CIntRect* GetSourceRect() override { return &m_capture; }
  // Nothing before the first capture and while capturing; else the captured picture.
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;

  const CIntRect& GetCaptureRect() const { return m_capture; }

 private:
  void Capture(const std::string& targetPath);

  CIntRect m_capture;
  bool m_capturing = false;
};
