#pragma once
// The picture effects that draw a decor's picture together with a second picture file, the
// value moving from a begin to an end over the tween:
// - CTransitAction cross-fades to the second picture (0: the decor's own picture, 1: the
//   second one);
// - CUniversalTransitAction wipes the picture away along a grey mask picture with a soft band
//   (0: all of it, 1: nothing).
// A file that cannot be loaded is reported with the load warning; the effect then draws nothing
// until it is replaced. Like every picture effect they stay on the decor while their value is
// not 0.

#include <memory>

#include "decor/core/action.h"
#include "foundation/easing.h"
#include "foundation/file_path.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

inline constexpr int kKindUniversalTransitAction = 50017;
inline constexpr int kKindTransitAction = 50018;

// The shared part: the tween between begin and end, and the second picture, taken from the
// image cache when the effect begins and given back when it ends.
class CPictureFileEffect : public CPictureEffect {
 public:
  int GetCategory() const override { return kCategoryPictureEffect; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }

  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }
  bool IsFinished() const override { return !IsRunning() && m_value == 0.0; }
  void End(CDecor& decor) override;
  void GetBounds(int width, int height, CIntRect& out) override;
  bool IsOpaqueFor(const CTransform2D&) override { return m_value == 0.0; }

  double GetProgress() const { return m_value; }
  // The second picture, null before Begin, after End or when it could not be loaded.
  const CSurface* GetPicture() const { return m_picture; }

 protected:
  // begin and end outside 0..1 are a fatal internal error on the line of the file id.
  CPictureFileEffect(unsigned timeMs, const CFilePath& file, double begin, double end,
                     EaseFunction ease, int fileId, int rangeLine);
  // A copy of the settings and the tween's time, without the decor or the picture.
  CPictureFileEffect(const CPictureFileEffect& other);
  CPictureFileEffect& operator=(const CPictureFileEffect&) = delete;
  ~CPictureFileEffect() override;

 private:
  void ReleasePicture();

  double m_begin;
  double m_end;
  CTween m_tween;
  CFilePath m_file;
  int m_fileId;
  CSurface* m_picture = nullptr;
  double m_value;
};

class CTransitAction : public CPictureFileEffect {
 public:
  CTransitAction(unsigned timeMs, const CFilePath& image, double begin, double end,
                 EaseFunction ease);
  int GetKind() const override { return kKindTransitAction; }
  std::unique_ptr<CAction> CloneAction() const override;
  std::unique_ptr<CPictureEffect> ClonePictureEffect() const override;
  void DrawPicture(CSurface& target, const CSurface& picture, const CTransform2D& transform,
                   const CIntRect* srcRect, const CIntRect* clip, int blendMode, bool smooth,
                   std::uint32_t tint) override;
  void DrawFill(CSurface& target, std::uint32_t colour, const CTransform2D& transform, int width,
                int height, const CIntRect* clip, int blendMode) override;
  bool AcceptsTransform(const CTransform2D&) override { return true; }
};

class CUniversalTransitAction : public CPictureFileEffect {
 public:
  // fade is the width of the soft band, 1..255 (else a fatal internal error).
  CUniversalTransitAction(unsigned timeMs, const CFilePath& mask, int fade, double begin,
                          double end, EaseFunction ease);
  int GetKind() const override { return kKindUniversalTransitAction; }
  std::unique_ptr<CAction> CloneAction() const override;
  std::unique_ptr<CPictureEffect> ClonePictureEffect() const override;
  void DrawPicture(CSurface& target, const CSurface& picture, const CTransform2D& transform,
                   const CIntRect* srcRect, const CIntRect* clip, int blendMode, bool smooth,
                   std::uint32_t tint) override;
  void DrawFill(CSurface& target, std::uint32_t colour, const CTransform2D& transform, int width,
                int height, const CIntRect* clip, int blendMode) override;
  // Wiped all the way, nothing is drawn or hit.
  bool AcceptsTransform(const CTransform2D&) override { return GetProgress() < 1.0; }

 private:
  int m_fade;
};

// The Transit command: "to", "time", "step", "begin" (percent, 0), "end" (percent, 100),
// "image" (file).
void CompileTransitCommand(CScriptCompiler& compiler, CCommandInterface& command,
                           CCodeBlock& block);
// The UniversalTransit command: as Transit with "mask" (file) for "image" and "fade" (int, 1).
void CompileUniversalTransitCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                    CCodeBlock& block);
