#pragma once
// Animation definition files: a set of named pictures, each with the pixel placed on the decor's
// origin, and a set of named frame tracks ("actions") that show those pictures one after another.
// The text language has two forms that may be combined: statements ("image", "action") first,
// then optionally a plain sequence of picture lines that becomes the repeating action "Main".
//
// A definition is read whole from its folder's pack archive (a loose file is never read), and so
// must every picture it names be. Every syntax problem is a fatal "Sintax Error", followed by a
// fatal "Script Error"; a file that cannot be read is the load error box alone.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_path.h"

inline constexpr int kAnimationPictureFrame = 1;
inline constexpr int kAnimationBlankFrame = 2;

class CAnimationFrame {
 public:
  virtual ~CAnimationFrame() = default;
  // kAnimationPictureFrame or kAnimationBlankFrame.
  virtual int GetKind() const = 0;
  virtual std::unique_ptr<CAnimationFrame> Clone() const = 0;
};

// Shows the named picture of the definition, optionally mirrored.
class CAnimationImageFrame : public CAnimationFrame {
 public:
  CAnimationImageFrame(std::string imageName, bool flipH, bool flipV)
      : m_imageName(std::move(imageName)), m_flipH(flipH), m_flipV(flipV) {}
  int GetKind() const override { return kAnimationPictureFrame; }
  std::unique_ptr<CAnimationFrame> Clone() const override;

  const std::string& GetImageName() const { return m_imageName; }
  bool GetFlipH() const { return m_flipH; }
  bool GetFlipV() const { return m_flipV; }

 private:
  std::string m_imageName;
  bool m_flipH;
  bool m_flipV;
};

// Shows nothing while it is current.
class CAnimationBlankFrame : public CAnimationFrame {
 public:
  int GetKind() const override { return kAnimationBlankFrame; }
  std::unique_ptr<CAnimationFrame> Clone() const override;
};

// One named picture: its file (resolved against the definition's folder) and the pixel of it
// that lies on the decor's origin.
struct CAnimationImage {
  CFilePath path;
  int originX = 0;
  int originY = 0;
};

// One frame track. The interval (milliseconds per frame) is always positive; a track may be
// empty, which the decors show as nothing.
struct CAnimationAction {
  bool repeat = false;
  double interval = 100.0;
  std::vector<std::unique_ptr<CAnimationFrame>> frames;
};

class CAnimationDefinition {
 public:
  CAnimationDefinition() = default;
  CAnimationDefinition(const CAnimationDefinition&) = delete;
  CAnimationDefinition& operator=(const CAnimationDefinition&) = delete;
  virtual ~CAnimationDefinition() = default;

  // Empties both tables, then reads the file. Failures are fatal (see above).
  void Load(const CFilePath& path);
  void Clear();

  // Null when the name (compared byte for byte) is not defined.
  const CAnimationAction* FindAction(const std::string& name) const;
  const CAnimationImage* FindImage(const std::string& name) const;
  bool HasAction(const std::string& name) const { return FindAction(name) != nullptr; }

  const std::map<std::string, std::unique_ptr<CAnimationImage>>& GetImages() const {
    return m_images;
  }
  const std::map<std::string, std::unique_ptr<CAnimationAction>>& GetActions() const {
    return m_actions;
  }

 private:
  friend class CAnimationParser;

  std::map<std::string, std::unique_ptr<CAnimationImage>> m_images;
  std::map<std::string, std::unique_ptr<CAnimationAction>> m_actions;
};
