/*
 * Turns the state commands of a script into objects and carries out what those objects do to a
 * decor. Each compile function sets defaults, lets the compiler overwrite them from the keywords,
 * appends nothing if the compiler is deferred, and otherwise puts one object into the block. Most
 * objects go in labelled with the "to" list, while Delete and Rename carry their paths themselves.
 * Apply reads the decor's state when it runs, so a relative depth or a flip by direction depends
 * on that moment and not on the compile.
 */
#include "actions/decor_state_commands.h"

#include "actions/action_commands.h"
#include "actions/value_checks.h"
#include "decor/core/decor.h"
#include "decor/core/decor_kind.h"
#include "decor/core/decor_path.h"
#include "decor/core/picture_decor.h"
#include "decor/core/surface_decor.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kLineSetHitMode = 1406;
// ReadFlipValue makes the same check for both axes; the separate numbers let the error tell flip_h
// from flip_v.
constexpr int kLineFlipH = 1461;
constexpr int kLineFlipV = 1464;

constexpr int kFlipDirectionFileId = 20350;
constexpr int kLineMissingTarget = 35;

// A flip keyword: a bool sets the axis to it; "Intact" leaves the axis alone.
void ReadFlipValue(const CVariant& value, bool& set, bool& flip, int line) {
  // set says whether the axis is touched at all and flip what it becomes, so false and "Intact"
  // differ: false turns an existing flip off. Any other kind of value or any other word is a
  // syntax error.
  if (value.GetKind() == kKindBool) {
    set = true;
    flip = value.GetBool();
    return;
  }
  if (value.GetKind() == kKindString && value.GetString() == kIntactWord) {
    set = false;
    flip = false;
    return;
  }
  RaiseScriptSyntaxError(kActionCommandsFileId, line);
}

// The default for an omitted flip keyword. It has to be a value ReadFlipValue accepts, since that
// function also runs on keywords the script left out.
CVariant Intact() {
  CVariant value;
  value.SetString(kIntactWord);
  return value;
}

// Reads only "to" and appends the command with it.
template <class Command>
void CompileTargetOnly(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  std::string to;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to)});
  // Nothing is appended for a deferred command; the same check guards every compile function
  // below.
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<Command>());
}

}  // namespace

void CDeleteInstruction::Apply(CDecor& decor) { decor.RemoveByPath(m_pattern); }

void CRenameInstruction::Apply(CDecor& decor) { decor.RenameChild(m_old, m_new); }

void CLockInstruction::Apply(CDecor& decor) { decor.LockInput(); }

void CUnlockInstruction::Apply(CDecor& decor) { decor.UnlockInput(); }

void CSetHitModeInstruction::Apply(CDecor& decor) { decor.SetHitMode(m_mode); }

// The key is read when the command is applied, so each target shifts from its own: key 5 with a
// relative z of -2 becomes 3, and applying it again gives 1.
void CSetDepthInstruction::Apply(CDecor& decor) {
  decor.SetOrderKey(m_relative ? decor.GetOrderKey() + m_z : m_z);
}

void CSetBlendInstruction::Apply(CDecor& decor) {
  if (CBlendInterface* blend = decor.GetBlendInterface()) blend->SetBlend(m_mode);
}

void CSetSamplingInstruction::Apply(CDecor& decor) {
  if (CSamplingInterface* sampling = decor.GetSamplingInterface())
    sampling->SetSampling(m_sampling);
}

// An axis whose set flag is false keeps its current flip, so flip_h can change without disturbing
// flip_v.
void CSetFlipInstruction::Apply(CDecor& decor) {
  CFlipInterface* flip = decor.GetFlipInterface();
  if (flip == nullptr) return;
  if (m_setH) flip->SetFlipH(m_flipH);
  if (m_setV) flip->SetFlipV(m_flipV);
}

// The target is looked up anew on each call, so a watched decor that has since left the tree
// raises the error then. The lookup also comes before the flip interface check, so a missing
// target is an error even for a decor that cannot flip. The code below relies on the raise not
// returning, as it dereferences watched.
void CFlipDirectionParameter::Apply(CDecor& picture, unsigned) {
  CDecor* watched = &picture;
  if (!m_target.empty()) {
    CDecor* root = ResolveTargetDecor(&picture, m_resolution);
    watched = root != nullptr ? root->FindByPath(m_target) : nullptr;
    if (watched == nullptr) RaiseScriptInternalError(kFlipDirectionFileId, kLineMissingTarget);
  }
  CFlipInterface* flip = picture.GetFlipInterface();
  if (flip == nullptr) return;
  const double direction = watched->GetMoveDirection();
  // m_flipH switches the tracking on and is not the flip itself, which is also set back to false
  // once the direction turns right. A direction of 135, up and left, mirrors the picture but does
  // not turn it over; -45, down and right, does the reverse. Exactly 90 or -90 counts as not left.
  if (m_flipH) flip->SetFlipH(direction < -90.0 || direction > 90.0);
  // -180 and 180 both point straight left, which is not down.
  if (m_flipV) flip->SetFlipV(direction < 0.0 && direction > -180.0);
}

void CompileDeleteCommand(CScriptCompiler& compiler, CCommandInterface& command,
                          CCodeBlock& block) {
  std::string to;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to)});
  if (compiler.IsDeferred()) return;
  // The "to" list becomes the pattern inside the instruction instead of a label, so the paths are
  // resolved by RemoveByPath from the decor that applies it.
  block.Append(std::make_unique<CDeleteInstruction>(to));
}

void CompileRenameCommand(CScriptCompiler& compiler, CCommandInterface& command,
                          CCodeBlock& block) {
  std::string oldName;
  std::string newName;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorName("old", &oldName),
                                            CKeywordParameter::DecorName("new", &newName)});
  if (compiler.IsDeferred()) return;
  // Both paths start at the decor that applies the instruction; there is no "to" to send it
  // elsewhere.
  block.Append(std::make_unique<CRenameInstruction>(oldName, newName));
}

void CompileLockCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  CompileTargetOnly<CLockInstruction>(compiler, command, block);
}

void CompileUnlockCommand(CScriptCompiler& compiler, CCommandInterface& command,
                          CCodeBlock& block) {
  CompileTargetOnly<CUnlockInstruction>(compiler, command, block);
}

void CompileSetHitModeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  std::string to;
  std::string hit = "Detail";
  compiler.ParseKeywordParameters(command,
                                  {CKeywordParameter::DecorList("to", &to), {"hit", &hit}});
  // The word is looked up before the deferred check, so this also happens for deferred commands.
  // Without the keyword "Detail" is looked up like any written word, so the default has to stay in
  // kHitModeWords.
  const int mode = ParseNamedWord(kHitModeWords, hit, kActionCommandsFileId, kLineSetHitMode);
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CSetHitModeInstruction>(mode));
}

void CompileSetDepthCommand(CScriptCompiler& compiler, CCommandInterface& command,
                            CCodeBlock& block) {
  std::string to;
  int z = 0;
  bool relative = false;
  compiler.ParseKeywordParameters(
      command, {CKeywordParameter::DecorList("to", &to), {"z", &z}, {"relative", &relative}});
  if (compiler.IsDeferred()) return;
  // Without z a relative command adds 0, which keeps the key but still sets it, while an absolute
  // one sets the key to 0.
  block.AppendLabelled(to, std::make_unique<CSetDepthInstruction>(z, relative));
}

void CompileSetBlendCommand(CScriptCompiler& compiler, CCommandInterface& command,
                            CCodeBlock& block) {
  std::string to;
  int blend = 1;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            CKeywordParameter::Blend("blend", &blend)});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CSetBlendInstruction>(blend));
}

void CompileSetSamplingCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block) {
  std::string to;
  bool bilinear = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            CKeywordParameter::Sampling("sampling", &bilinear)});
  if (compiler.IsDeferred()) return;
  // The keyword is read as a bool, but the instruction stores the number the sampling interface
  // takes; leaving it out selects nearest.
  block.AppendLabelled(to, std::make_unique<CSetSamplingInstruction>(bilinear ? 1 : 0));
}

void CompileSetFlipCommand(CScriptCompiler& compiler, CCommandInterface& command,
                           CCodeBlock& block) {
  std::string to;
  CVariant flipH = Intact();
  CVariant flipV = Intact();
  compiler.ParseKeywordParameters(
      command, {CKeywordParameter::DecorList("to", &to), {"flip_h", &flipH}, {"flip_v", &flipV}});
  if (compiler.IsDeferred()) return;
  bool setH = false, setV = false, valueH = false, valueV = false;
  // The values are checked only after the deferred return, so a deferred command raises no error
  // here for a bad flip value.
  ReadFlipValue(flipH, setH, valueH, kLineFlipH);
  ReadFlipValue(flipV, setV, valueV, kLineFlipV);
  block.AppendLabelled(to, std::make_unique<CSetFlipInstruction>(setH, setV, valueH, valueV));
}

void CompileSetSourceCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  std::string to;
  int x = 0, y = 0, w = 0, h = 0;
  compiler.ParseKeywordParameters(
      command,
      {CKeywordParameter::DecorList("to", &to), {"x", &x}, {"y", &y}, {"w", &w}, {"h", &h}});
  if (compiler.IsDeferred()) return;
  CIntRect rect;
  rect.left = x;
  rect.top = y;
  // The script gives a size but the rectangle holds edges: x 32, y 0, w 32, h 48 become left 32,
  // top 0, right 64, bottom 48. Leaving out w or h gives a rectangle without width or height.
  rect.right = x + w;
  rect.bottom = y + h;
  block.AppendLabelled(to, std::make_unique<CSetSourceInstruction>(rect));
}

void CompileSetChipCommand(CScriptCompiler& compiler, CCommandInterface& command,
                           CCodeBlock& block) {
  std::string to;
  int x = 0, y = 0;
  compiler.ParseKeywordParameters(command,
                                  {CKeywordParameter::DecorList("to", &to), {"x", &x}, {"y", &y}});
  if (compiler.IsDeferred()) return;
  // Only the column and row are stored; no pixel rectangle is worked out here, because the cell
  // size belongs to the picture.
  block.AppendLabelled(to, std::make_unique<CSetChipInstruction>(x, y));
}

void CompileFlipDirectionCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block) {
  std::string to;
  // The default is not empty, so Apply resolves it as a path from the root decor; only an
  // explicitly empty target makes the picture watch itself.
  std::string target = ".";
  bool flipH = false;
  bool flipV = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"target", &target},
                                            {"flip_h", &flipH},
                                            {"flip_v", &flipV}});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CFlipDirectionParameter>(target, flipH, flipV));
}
