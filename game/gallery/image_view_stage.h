#pragma once
// CImageViewStage: shows a list of pictures one at a time over a backdrop, full screen. Each
// picture stands in a frame whose 800-pixel white border covers the screen around it; the next
// picture fades in over the previous one in 200 ms, a picture larger than the screen is dragged
// with the left button or scrolled with the arrow keys, and leaving the list (or the right
// button) fades the picture out in 200 ms and returns to the caller after 300 ms. While Ctrl is
// held its time runs 32 times faster.
//
// It is a plain stage without a script: the gallery builds it with the pictures of one entry and
// a snapshot of itself as the backdrop, then calls it. Its fatal check (an empty picture list)
// is an internal error at source-file id 50035.

#include <memory>
#include <vector>

#include "decor/core/stage.h"
#include "foundation/file_path.h"

class CSurface;

class CImageViewStage : public CStage {
 public:
  // The phases of the view.
  static constexpr int kPhaseShowing = 1;
  static constexpr int kPhaseCrossFading = 2;
  static constexpr int kPhaseClosing = 3;

  // wrapAround: stepping past either end goes round instead of closing the view.
  explicit CImageViewStage(bool wrapAround);
  // Shuts the stage down; a backdrop never handed over is deleted with the view.
  ~CImageViewStage() override;

  // The view shows the surface behind its pictures (taken over; replaces an earlier one).
  void SetBackdrop(std::unique_ptr<CSurface> backdrop);
  // Appends a picture to the list.
  void AddImage(const CFilePath& path);

  // ---- CStage ----

  // Builds "Base" (the backdrop, or opaque black) and shows the first picture; an empty list is
  // fatal.
  void Start(CStageManager& manager) override;
  void Shutdown() override;
  // The frame's time (x 32 with Ctrl) runs the decors and the phase: the cross-fade ends after
  // more than 200 ms, the closing returns to the caller after more than 300 ms.
  void Update(unsigned elapsedMs) override;
  // A copy with the pictures, the wrap-around and the phase state; never the backdrop or a
  // mouse capture.
  std::unique_ptr<CStageBase> Clone() const override;
  // Lets go of a drag's mouse capture before the stage is suspended.
  void Suspend() override;
  int PreMessageHook(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                     platform::LPARAM lParam) override;

  int GetPhase() const { return m_phase; }
  int GetCurrentIndex() const { return m_currentIndex; }
  bool IsCapturing() const { return m_captured; }

 private:
  CImageViewStage(const CImageViewStage& other);

  // The picture's frame under "NewImage", centred, and the scrolling limits of its size.
  CDecor& AddPictureFrame(const CFilePath& path);
  // Shows the picture at once, without a fade.
  void ShowFirstImage(const CFilePath& path);
  // Fades the picture in over the shown one (phase 2).
  void ShowImage(const CFilePath& path);
  // Steps to the next or the previous picture, round the ends with wrap-around, else closes;
  // only while a picture is simply shown.
  void NextImage();
  void PreviousImage();
  // PreviousImage while Shift is held, else NextImage.
  void StepImage();
  // Moves a large picture by the offset, held inside its limits; not during a drag.
  void ScrollBy(int dx, int dy);
  // Moves "Image" by the offset on the axes that scroll, held between the minimum and 0.
  void MoveImageClamped(int dx, int dy);
  // Fades the picture out and returns after 300 ms (phase 3).
  void Close();
  void ReleaseCapture();
  bool IsKeyHeld(int virtualKey) const;

  std::vector<CFilePath> m_pictures;
  bool m_wrapAround;
  std::unique_ptr<CSurface> m_backdrop;
  int m_phase = kPhaseShowing;
  int m_phaseTime = 0;  // ms since the phase began
  int m_currentIndex = 0;
  bool m_moved = false;
  bool m_scrollX = false;
  bool m_scrollY = false;
  bool m_buttonHeld = false;
  bool m_captured = false;
  int m_lastX = 0;
  int m_lastY = 0;
  int m_minimumX = 0;  // 800 - width: the leftmost position of a wide picture
  int m_minimumY = 0;  // 600 - height
  int m_wheelRemainder = 0;
};
