/*
 * Provides the shared path of the 2D Create calls and compiles CreateImage with it.
 * ParseCreateKeywords fills the common values and the command's own variables, then
 * EmitCreateDecor checks the common values, wraps the prototype in a create instruction and
 * appends further instructions labelled with the new decor's name. The defaults set in
 * CCreateCommonValues and the ones EmitCreateDecor compares against must agree: if they drift
 * apart, a plain call gains needless instructions, or a value the script wrote is silently
 * dropped.
 */
#include "actions/create_commands.h"

#include <optional>
#include <vector>

#include "actions/create_instructions.h"
#include "actions/move_action.h"
#include "actions/origin_command.h"
#include "actions/tween_actions.h"
#include "actions/value_checks.h"
#include "decor/core/decor.h"
#include "decor/library/image.h"
#include "decor/library/opaque_action.h"
#include "foundation/file_path.h"
#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kLineEmptyName = 212;
constexpr int kLinePropagation = 241;
constexpr int kLineHitMode = 257;
constexpr int kLineNoImage = 402;

// The kind has to match too: a percent of 0 is not the int 0 and so does not count as the default.
bool IsIntOf(const CVariant& value, int number) {
  return value.GetKind() == kKindInt && value.GetInt() == number;
}

// Likewise, the int 100 is not 100 percent. The exact comparison works because 100.0 has an exact
// floating-point form.
bool IsPercentOf(const CVariant& value, double number) {
  return value.GetKind() == kKindPercent && value.GetPercent() == number;
}

// An unknown hit mode's report names the word.
int HitModeOf(const std::string& name) {
  if (const std::optional<int> mode = FindNamedWord(kHitModeWords, name)) return *mode;
  RaiseScriptSyntaxError(kCreateCommandsFileId, kLineHitMode, name);
}

}  // namespace

// Sets kinds as well as values, since EmitCreateDecor recognises a default by both; an "sx"
// default of int 100, for example, would make each plain call append a zoom.
CCreateCommonValues::CCreateCommonValues() {
  ox.SetInt(0);
  oy.SetInt(0);
  x.SetInt(0);
  y.SetInt(0);
  sx.SetPercent(100.0);
  sy.SetPercent(100.0);
  alpha.SetPercent(100.0);
  angle.SetInt(0);
  propagation.SetBool(true);
}

void ParseCreateKeywords(CScriptCompiler& compiler, CCommandInterface& command,
                         CCreateCommonValues& values, std::initializer_list<CKeywordParameter> own,
                         std::initializer_list<CKeywordParameter> more) {
  // Joins the two lists in order and leaves the reading to the vector overload, so the common
  // table exists in one place.
  std::vector<CKeywordParameter> parameters(own);
  parameters.insert(parameters.end(), more.begin(), more.end());
  ParseCreateKeywords(compiler, command, values, parameters);
}

void ParseCreateKeywords(CScriptCompiler& compiler, CCommandInterface& command,
                         CCreateCommonValues& values, const std::vector<CKeywordParameter>& own) {
  // The entries point into the caller's values, which must outlive the parse. "z" is a plain int
  // because it is meant for the decor's constructor and has no instruction of its own.
  std::vector<CKeywordParameter> parameters = {CKeywordParameter::DecorName("name", &values.name),
                                               {"ox", &values.ox},
                                               {"oy", &values.oy},
                                               {"x", &values.x},
                                               {"y", &values.y},
                                               {"z", &values.z},
                                               {"sx", &values.sx},
                                               {"sy", &values.sy},
                                               {"alpha", &values.alpha},
                                               {"angle", &values.angle},
                                               CKeywordParameter::Percent("tempo", &values.tempo),
                                               {"propagation", &values.propagation},
                                               {"hit", &values.hit}};
  parameters.insert(parameters.end(), own.begin(), own.end());
  compiler.ParseKeywordParameters(command, parameters);
}

void EmitCreateDecor(CScriptCompiler& compiler, CCodeBlock& block, std::unique_ptr<CDecor> decor,
                     const CCreateCommonValues& values) {
  // Caught here as a syntax error; further down, the constructor of the create instruction would
  // report the same empty name as an internal error.
  if (values.name.empty()) RaiseScriptSyntaxError(kCreateCommandsFileId, kLineEmptyName);
  // All of these are checked even when they hold defaults and lead to no instruction, and before
  // the block is changed.
  CheckTargetValue(ETargetValue::kMoveX, values.x);
  CheckTargetValue(ETargetValue::kMoveY, values.y);
  CheckTargetValue(ETargetValue::kZoomX, values.sx);
  CheckTargetValue(ETargetValue::kZoomY, values.sy);
  CheckTargetValue(ETargetValue::kRotate, values.angle);
  CheckTargetValue(ETargetValue::kOpaque, values.alpha);
  CSetOriginInstruction::CheckAlignX(values.ox);
  CSetOriginInstruction::CheckAlignY(values.oy);
  decor->SetSpaceKind(compiler.GetMode());
  // The pointer is empty after the move below, so this reference is the way to reach the prototype
  // for the propagation and hit mode. It relies on the block keeping the very instruction it is
  // given.
  CDecor& created = *decor;
  block.Append(std::make_unique<CCreateDecorInstruction>(values.name, std::move(decor)));
  if (values.propagation.GetKind() != kKindBool)
    RaiseScriptSyntaxError(kCreateCommandsFileId, kLinePropagation);
  const bool propagation = values.propagation.GetBool();
  // One keyword drives all four propagation flags together.
  created.SetPropagation(propagation, propagation, propagation, propagation);
  created.SetHitMode(HitModeOf(values.hit));

  // One value off its default is enough to append the instruction, which then carries both. The
  // same holds for position and scale: "x" 10 with "y" left out moves to 10, 0. These instructions
  // must follow the create instruction, because their label names the decor it makes.
  if (!IsIntOf(values.ox, 0) || !IsIntOf(values.oy, 0)) {
    block.AppendLabelled(values.name,
                         std::make_unique<CSetOriginInstruction>(values.ox, values.oy, false));
  }
  if (!IsIntOf(values.x, 0) || !IsIntOf(values.y, 0)) {
    block.AppendLabelled(values.name, std::make_unique<CMoveAction>(0, values.x, values.y, false,
                                                                    false, 1, false, nullptr));
  }
  if (!IsPercentOf(values.sx, 100.0) || !IsPercentOf(values.sy, 100.0)) {
    block.AppendLabelled(
        values.name, std::make_unique<CZoomAction>(0, values.sx, values.sy, false, false, nullptr));
  }
  if (!IsIntOf(values.angle, 0)) {
    block.AppendLabelled(values.name,
                         std::make_unique<CRotateAction>(0, nullptr, values.angle, false));
  }
  if (!IsPercentOf(values.alpha, 100.0)) {
    block.AppendLabelled(values.name,
                         std::make_unique<COpaqueAction>(0, nullptr, values.alpha, false));
  }
  // The action takes a factor, not a percent: a tempo of 250 is passed as 2.5.
  if (values.tempo != 100.0f) {
    block.AppendLabelled(values.name,
                         std::make_unique<CTempoAction>(0, values.tempo * 0.01, false, nullptr));
  }
}

void CompileCreateImageCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block) {
  CCreateCommonValues common;
  CFilePath image;
  int blend = 1;
  bool smooth = false;
  bool flipH = false;
  bool flipV = false;
  uint32_t color = 0;
  // The default source area starts at 0 percent and spans 100 percent both ways, which is the
  // whole picture.
  CVariant sourceX = MakePercentVariant(0.0);
  CVariant sourceY = MakePercentVariant(0.0);
  CVariant sourceW = MakePercentVariant(100.0);
  CVariant sourceH = MakePercentVariant(100.0);
  ParseCreateKeywords(compiler, command, common,
                      {{"image", &image},
                       CKeywordParameter::Blend("blend", &blend),
                       CKeywordParameter::Sampling("sampling", &smooth),
                       {"flip_h", &flipH},
                       {"flip_v", &flipV},
                       {"color", &color},
                       {"source_x", &sourceX},
                       {"source_y", &sourceY},
                       {"source_w", &sourceW},
                       {"source_h", &sourceH}});
  // Comes before the check for a picture, so a deferred call without "image" is not refused at
  // this point.
  if (compiler.IsDeferred()) return;
  if (image.GetRawName().empty()) RaiseScriptSyntaxError(kCreateCommandsFileId, kLineNoImage);
  auto decor = std::make_unique<CImage>(0, 0, common.z, image, blend,
                                        static_cast<std::uint8_t>(smooth ? 1 : 0));
  decor->SetFlipH(flipH);
  decor->SetFlipV(flipV);
  // Keeps the same 32 bits in a signed type, so a colour with the top bit set turns negative:
  // 0xFF000000 becomes -16777216.
  decor->SetColor(static_cast<std::int32_t>(color));
  decor->SetCells(sourceX, sourceY, sourceW, sourceH);
  EmitCreateDecor(compiler, block, std::move(decor), common);
}
