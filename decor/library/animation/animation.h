#pragma once
// The animation decors (kind 3020): they show the frames of an action of an animation definition
// file one after another, each frame's picture placed so that its image's origin pixel lies on
// the decor's origin. Time runs only while the decor is effectively visible, at the frame time
// the decor receives (its own tempo does not change the animation's speed).
//
// CAnimation plays a named action with the definition's timing and repeat flag, mirrors frames
// as the definition says, and switches to another action when it receives a message naming one.
// CAnimationEx always plays "Main" with an interval and loop flag of its own, without flips, and
// ignores messages.
//
// Pictures come from the image cache, one use per decor; the definition from the animation
// registry, one user per started decor. Both are given back when the actions are released.

#include <string>

#include "decor/core/picture_decor.h"
#include "foundation/file_path.h"

class CAnimationDefinition;
struct CAnimationAction;
struct CAnimationImage;

// What the two animation decors share: the definition, the elapsed time, the shown picture and
// its placement, and the parts of the decor that follow from them.
class CAnimationBase : public CPictureDecor {
 public:
  // Does nothing: the definition is read at Start.
  int Prepare() override { return 0; }
  ~CAnimationBase() override;
  // Acquires the definition and selects the first frame, then the base start.
  void Start() override;
  // Gives the picture and the definition back, then the base's actions.
  void ReleaseActions() override;
  // Adds the frame time before the decor's tempo applies, while effectively visible.
  void Tick(unsigned elapsedMs) override;
  // Selects the frame of the elapsed time, then hands the transform on.
  void PropagateTransform(const CTransform2D& transform) override;
  // The cached picture goes back while suspended and is fetched again on resume; a failed fetch
  // leaves the decor suspended.
  void Suspend() override;
  void Resume() override;
  int GetKind() const override;
  // The picture placed by its origin: {-x0, -y0, w - x0, h - y0}; all zero without a picture.
  void GetDrawBounds(CIntRect& out) override;
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  CSurface* GetSurface() override { return m_picture; }
  const CIntRect* GetSourceRect() override { return nullptr; }
  // The animation has no size of its own.
  void GetSize(int& width, int& height) override { width = height = 0; }

  const CFilePath& GetPath() const { return m_path; }
  bool GetCacheFlag() const { return m_cache; }
  void SetCacheFlag(bool cache) { m_cache = cache; }
  bool IsFinished() const { return m_finished; }
  double GetElapsed() const { return m_elapsed; }
  int GetShownFrame() const { return m_shownFrame; }

 protected:
  CAnimationBase(int x, int y, int orderKey, const CFilePath& path, int blendMode,
                 std::uint8_t sampling);
  // Copies the path and the cache flag; the copy starts with nothing loaded.
  CAnimationBase(const CAnimationBase& other);

  // Makes the shown frame the one of the elapsed time.
  virtual void SelectFrame() = 0;

  // The frame index the elapsed time reaches in a track of n frames (n > 0); past the end of a
  // track that does not repeat, the last frame and the decor is finished.
  int FrameIndexAt(double interval, int count, bool repeat);
  // Shows the image's picture with the frame's flips (fetching it when the image changes).
  void ShowImage(const CAnimationImage& image, bool flipH, bool flipV);
  // Shows nothing: the picture goes back and the decor redraws when it showed one.
  void ShowNothing();
  // The query rules both decors share, for a track of total milliseconds that repeats or not.
  bool IsTrackRunning(bool repeat, unsigned total) const;
  unsigned GetTrackRestTime(unsigned baseRest, bool repeat, unsigned total) const;
  // n x interval in whole milliseconds.
  static unsigned TrackLength(const CAnimationAction& action, double interval);

  const CAnimationDefinition* m_definition = nullptr;
  bool m_finished = false;
  double m_elapsed = 0.0;
  int m_shownFrame = -1;

 private:
  // Gives the picture back to the cache.
  void ReleasePicture();
  // The picture of the path from the cache; on failure a load warning, and null.
  CSurface* FetchPicture(const CFilePath& path, bool keep, int line);

  CFilePath m_path;
  bool m_cache = true;
  // The image shown now (null for none) and its picture, which may be missing when it could not
  // be loaded or while suspended.
  const CAnimationImage* m_shownImage = nullptr;
  CSurface* m_picture = nullptr;
  bool m_flipH = false;
  bool m_flipV = false;
};

class CAnimation : public CAnimationBase {
 public:
  CAnimation(int x, int y, int orderKey, const CFilePath& path, int blendMode,
             std::uint8_t sampling);
  CAnimation(const CAnimation& other);

  CDecor* Clone() const override;
  // A string naming an action of the definition (letter case counts) restarts the decor on
  // that action's first frame; anything else is ignored.
  void ReceiveMessage(const CVariant& message) override;
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;

  const std::string& GetActionName() const { return m_actionName; }

 protected:
  void SelectFrame() override;

 private:
  // The action played, when the definition has it and it has frames.
  const CAnimationAction* PlayedAction() const;

  std::string m_actionName = "Main";
  std::string m_shownAction;
};

class CAnimationEx : public CAnimationBase {
 public:
  // interval: milliseconds per frame, positive.
  CAnimationEx(int x, int y, int orderKey, const CFilePath& path, double interval, bool loop,
               bool cache, int blendMode, std::uint8_t sampling);
  CAnimationEx(const CAnimationEx& other) = default;

  CDecor* Clone() const override;
  // Running while looping (whatever is asked, even before the definition is there), else while
  // "Main" has time left.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;

  double GetInterval() const { return m_interval; }
  bool GetLoop() const { return m_loop; }

 protected:
  void SelectFrame() override;

 private:
  // "Main" of the definition, when it has frames.
  const CAnimationAction* MainAction() const;

  double m_interval;
  bool m_loop;
};
