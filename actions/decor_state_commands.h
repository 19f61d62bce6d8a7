#pragma once
// The commands that change a decor's state at once: Delete, Rename, Lock, Unlock, SetHitMode,
// SetDepth, SetBlend, SetSampling and SetFlip build decor commands that every target applies
// when it takes them; SetSource, SetChip and FlipDirection build picture parameter objects
// that picture decors read by kind (the image its cell, every picture decor the flips).

#include <memory>
#include <string>

#include "decor/core/action.h"
#include "decor/library/image_parameters.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

inline constexpr int kKindDeleteInstruction = 40001;
inline constexpr int kKindRenameInstruction = 40002;
inline constexpr int kKindSetHitModeInstruction = 40014;
inline constexpr int kKindLockInstruction = 40017;
inline constexpr int kKindUnlockInstruction = 40018;
inline constexpr int kKindSetDepthInstruction = 40021;
inline constexpr int kKindSetBlendInstruction = 40025;
inline constexpr int kKindSetSamplingInstruction = 40026;
inline constexpr int kKindSetFlipInstruction = 40027;
inline constexpr int kKindFlipDirectionParameter = 50015;

// A request a decor applies at once when it takes it (never kept running). Derived classes
// name their kind and say what Apply does to the decor.
class CDecorCommand : public CAction {
 public:
  int GetCategory() const final { return kCategoryApplyAtOnce; }
  void Serialize(CSerialStream&) override {}
  void Execute(CDecor& decor) final { Apply(decor); }
  virtual void Apply(CDecor& decor) = 0;
};

template <class Derived, int Kind>
class CDecorCommandKind : public CDecorCommand {
 public:
  int GetKind() const final { return Kind; }
  std::unique_ptr<CInstructionRoot> Clone() const final {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// Every decor the pattern names below the decor leaves its parent; an empty pattern takes the
// decor itself out (a decor without parent stays).
class CDeleteInstruction : public CDecorCommandKind<CDeleteInstruction, kKindDeleteInstruction> {
 public:
  explicit CDeleteInstruction(std::string pattern) : m_pattern(std::move(pattern)) {}
  void Apply(CDecor& decor) override;

 private:
  std::string m_pattern;
};

// Renames a descendant of the decor; both paths must lead through the same parents (otherwise
// an internal error); a missing old decor or a taken new name changes nothing.
class CRenameInstruction : public CDecorCommandKind<CRenameInstruction, kKindRenameInstruction> {
 public:
  CRenameInstruction(std::string oldPath, std::string newPath)
      : m_old(std::move(oldPath)), m_new(std::move(newPath)) {}
  void Apply(CDecor& decor) override;

 private:
  std::string m_old;
  std::string m_new;
};

class CLockInstruction : public CDecorCommandKind<CLockInstruction, kKindLockInstruction> {
 public:
  void Apply(CDecor& decor) override;
};

class CUnlockInstruction : public CDecorCommandKind<CUnlockInstruction, kKindUnlockInstruction> {
 public:
  void Apply(CDecor& decor) override;
};

// Hit mode 1 "None", 2 "Rect", 3 "Ellipse", 4 "Detail".
class CSetHitModeInstruction
    : public CDecorCommandKind<CSetHitModeInstruction, kKindSetHitModeInstruction> {
 public:
  explicit CSetHitModeInstruction(int mode) : m_mode(mode) {}
  void Apply(CDecor& decor) override;

 private:
  int m_mode;
};

// Sets the decor's order key (relative: added to its own); the same key brings the decor to
// the front of the siblings that share it.
class CSetDepthInstruction
    : public CDecorCommandKind<CSetDepthInstruction, kKindSetDepthInstruction> {
 public:
  CSetDepthInstruction(int z, bool relative) : m_z(z), m_relative(relative) {}
  void Apply(CDecor& decor) override;

 private:
  int m_z;
  bool m_relative;
};

// Decors without a blend interface ignore it.
class CSetBlendInstruction
    : public CDecorCommandKind<CSetBlendInstruction, kKindSetBlendInstruction> {
 public:
  explicit CSetBlendInstruction(int mode) : m_mode(mode) {}
  void Apply(CDecor& decor) override;

 private:
  int m_mode;
};

// 0 nearest, 1 bilinear; decors without a sampling interface ignore it.
class CSetSamplingInstruction
    : public CDecorCommandKind<CSetSamplingInstruction, kKindSetSamplingInstruction> {
 public:
  explicit CSetSamplingInstruction(std::uint8_t sampling) : m_sampling(sampling) {}
  void Apply(CDecor& decor) override;

 private:
  std::uint8_t m_sampling;
};

// Each axis only when set; decors without a flip interface ignore it.
class CSetFlipInstruction : public CDecorCommandKind<CSetFlipInstruction, kKindSetFlipInstruction> {
 public:
  CSetFlipInstruction(bool setH, bool setV, bool flipH, bool flipV)
      : m_setH(setH), m_setV(setV), m_flipH(flipH), m_flipV(flipV) {}
  void Apply(CDecor& decor) override;

 private:
  bool m_setH;
  bool m_setV;
  bool m_flipH;
  bool m_flipV;
};

// SetSource: the cell {left, top, right, bottom} of the image's picture.
class CSetSourceInstruction : public CSourceRectParameter {
 public:
  explicit CSetSourceInstruction(const CIntRect& rect) : m_rect(rect) {}
  int GetCategory() const override { return kCategoryPictureParameter; }
  int GetKind() const override { return kSetSourceParameterKind; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CSetSourceInstruction>(*this);
  }
  CIntRect GetSourceRect() const override { return m_rect; }

 private:
  CIntRect m_rect;
};

// SetChip: the cell of the current size at column x, row y.
class CSetChipInstruction : public CChipParameter {
 public:
  CSetChipInstruction(int x, int y) : m_x(x), m_y(y) {}
  int GetCategory() const override { return kCategoryPictureParameter; }
  int GetKind() const override { return kSetChipParameterKind; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CSetChipInstruction>(*this);
  }
  int GetChipColumn() const override { return m_x; }
  int GetChipRow() const override { return m_y; }

 private:
  int m_x;
  int m_y;
};

// FlipDirection: a picture decor keeps a copy and applies it at once and on every content
// step. The watched decor is the picture itself for an empty target, else the path from the
// root decor of the picture's nearest script context (a missing one is an internal error).
// flip_h mirrors the picture while the watched decor moves left (direction outside -90..90);
// flip_v turns it upside down while it moves down the screen (direction below 0, above -180).
class CFlipDirectionParameter : public CPictureParameter {
 public:
  CFlipDirectionParameter(std::string target, bool flipH, bool flipV)
      : m_target(std::move(target)), m_flipH(flipH), m_flipV(flipV) {}
  int GetCategory() const override { return kCategoryPictureParameter; }
  int GetKind() const override { return kKindFlipDirectionParameter; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CFlipDirectionParameter>(*this);
  }
  std::unique_ptr<CPictureParameter> ClonePictureParameter() const override {
    return std::make_unique<CFlipDirectionParameter>(*this);
  }
  void Apply(CDecor& picture, unsigned elapsedMs) override;

 private:
  std::string m_target;
  // Always from the root decor of the nearest script context.
  int m_resolution = 2;
  bool m_flipH;
  bool m_flipV;
};

void CompileDeleteCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
void CompileRenameCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
void CompileLockCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
void CompileUnlockCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
void CompileSetHitModeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
void CompileSetDepthCommand(CScriptCompiler& compiler, CCommandInterface& command,
                            CCodeBlock& block);
void CompileSetBlendCommand(CScriptCompiler& compiler, CCommandInterface& command,
                            CCodeBlock& block);
void CompileSetSamplingCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
void CompileSetFlipCommand(CScriptCompiler& compiler, CCommandInterface& command,
                           CCodeBlock& block);
void CompileSetSourceCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block);
void CompileSetChipCommand(CScriptCompiler& compiler, CCommandInterface& command,
                           CCodeBlock& block);
void CompileFlipDirectionCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block);
