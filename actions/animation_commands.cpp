/*
 * Compiles the script commands that create animations, picture strips and effects. The compiler's
 * version level is tested before any keyword is read, since it decides which commands are allowed
 * and which keyword set CreateAnimation takes. After that the commands follow one path: parse the
 * common and own keywords into locals, stop if the call is deferred, build the decor and hand it
 * with the common values to EmitCreateDecor. Checks placed before the deferred stop also apply to
 * deferred calls; those after it need the real argument values.
 */
#include "actions/animation_commands.h"

#include <memory>

#include "actions/create_commands.h"
#include "decor/library/animation/animation.h"
#include "decor/library/effects/effect.h"
#include "decor/library/image.h"
#include "foundation/file_path.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"

namespace {

// The lines of these commands' checks, under the Create commands' source-file id.
constexpr int kLineExVersion = 436;
// Given for an interval of a wrong kind as well as for one that is not above 0.
constexpr int kLineExInterval = 452;
constexpr int kLineEx2Version = 466;
constexpr int kLineEffectName = 490;
constexpr int kLineEffectWidth = 497;
constexpr int kLineEffectHeight = 499;

// The version level from which scripts build animations and no longer use the older commands.
constexpr int kAnimationVersion = 500;

// The decor constructors take the sampling as a number, while the keyword parser fills a bool.
std::uint8_t AnimationSamplingOf(bool smooth) { return smooth ? 1 : 0; }

// The animation decors' own keywords after the common ones.
struct CAnimationValues {
  // These initial values are the defaults a script gets for keywords it leaves out.
  CFilePath script;
  bool cache = true;
  int blend = 1;
  bool smooth = false;
};

// The limit itself is refused: level 499 passes and 500 does not. Callers run this first, so a
// refused command fails whatever its arguments are, deferred or not.
void RefuseFromAnimationVersion(const CScriptCompiler& compiler, int line) {
  if (compiler.GetMode() >= kAnimationVersion) RaiseScriptSyntaxError(kCreateCommandsFileId, line);
}

// The animation form of CreateAnimation, which CreateAnimationEx2 is below 500.
void CompileAnimationForm(CScriptCompiler& compiler, CCommandInterface& command,
                          CCodeBlock& block) {
  CCreateCommonValues common;
  CAnimationValues values;
  ParseCreateKeywords(compiler, command, common,
                      {{"script", &values.script},
                       {"cache", &values.cache},
                       CKeywordParameter::Blend("blend", &values.blend),
                       CKeywordParameter::Sampling("sampling", &values.smooth)});
  if (compiler.IsDeferred()) return;
  // Only z is taken from the common values here; x and y are passed as 0, and the common values go
  // on to EmitCreateDecor as a whole.
  auto decor = std::make_unique<CAnimation>(0, 0, common.z, values.script, values.blend,
                                            AnimationSamplingOf(values.smooth));
  // CAnimation gets the cache flag through a setter, unlike CAnimationEx below, which takes it in
  // its constructor.
  decor->SetCacheFlag(values.cache);
  EmitCreateDecor(compiler, block, std::move(decor), common);
}

}  // namespace

void CompileCreateAnimationCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                   CCodeBlock& block) {
  // Branches before parsing because the two forms accept different keywords: "script" and "cache"
  // from 500 on, "image" and the cell below it.
  if (compiler.GetMode() >= kAnimationVersion) {
    CompileAnimationForm(compiler, command, block);
    return;
  }
  CCreateCommonValues common;
  CFilePath image;
  int blend = 1;
  bool smooth = false;
  // In the order x, y, w, h, which is also the order SetCellsInt is given them.
  int cell[4] = {0, 0, 0, 0};
  ParseCreateKeywords(compiler, command, common,
                      {{"image", &image},
                       CKeywordParameter::Blend("blend", &blend),
                       CKeywordParameter::Sampling("sampling", &smooth),
                       {"source_x", &cell[0]},
                       {"source_y", &cell[1]},
                       {"source_w", &cell[2]},
                       {"source_h", &cell[3]}});
  if (compiler.IsDeferred()) return;
  auto decor = std::make_unique<CImage>(0, 0, common.z, image, blend, AnimationSamplingOf(smooth));
  decor->SetCellsInt(cell[0], cell[1], cell[2], cell[3]);
  EmitCreateDecor(compiler, block, std::move(decor), common);
}

void CompileCreateAnimationExCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                     CCodeBlock& block) {
  RefuseFromAnimationVersion(compiler, kLineExVersion);
  CCreateCommonValues common;
  CAnimationValues values;
  // A variant rather than an int, so that a script can give fractions such as 16.5. The default of
  // 33 ms is about 30 frames a second.
  CVariant interval = MakeIntVariant(33);
  bool loop = false;
  ParseCreateKeywords(compiler, command, common,
                      {{"script", &values.script},
                       {"cache", &values.cache},
                       {"interval", &interval},
                       {"loop", &loop},
                       CKeywordParameter::Blend("blend", &values.blend),
                       CKeywordParameter::Sampling("sampling", &values.smooth)});
  if (compiler.IsDeferred()) return;
  // Stays 0 when the interval is neither an int nor a float, so the single test below catches
  // wrong kinds too. That test is written as a negated comparison because a NaN fails every
  // ordering and would slip through "milliseconds <= 0.0".
  double milliseconds = 0.0;
  if (interval.GetKind() == kKindInt) {
    milliseconds = interval.GetInt();
  } else if (interval.GetKind() == kKindFloat) {
    milliseconds = interval.GetFloat();
  }
  // The frame index divides by it: 0 or less (or not a number) is refused like a wrong kind.
  if (!(milliseconds > 0.0)) RaiseScriptSyntaxError(kCreateCommandsFileId, kLineExInterval);
  auto decor = std::make_unique<CAnimationEx>(0, 0, common.z, values.script, milliseconds, loop,
                                              values.cache, values.blend,
                                              AnimationSamplingOf(values.smooth));
  EmitCreateDecor(compiler, block, std::move(decor), common);
}

void CompileCreateAnimationEx2Command(CScriptCompiler& compiler, CCommandInterface& command,
                                      CCodeBlock& block) {
  // Below the limit this command builds what CreateAnimation builds from the limit on, so both
  // share one form.
  RefuseFromAnimationVersion(compiler, kLineEx2Version);
  CompileAnimationForm(compiler, command, block);
}

void CompileCreateEffectCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  CCreateCommonValues common;
  // The defaults are percents, which the int checks below refuse, so a script has to give both
  // sizes as ints.
  CVariant width = MakePercentVariant(100.0);
  CVariant height = MakePercentVariant(100.0);
  CCommandValue effect;
  ParseCreateKeywords(compiler, command, common,
                      {{"w", &width}, {"h", &height}, {"effect", &effect}});
  // A deferred call whose effect is not a constant is checked when it runs.
  const bool effectPending = compiler.IsDeferred() && effect.GetName().empty();
  // EffectCodeFromName gives 0 for a name it does not know. A constant name is checked even when
  // other arguments defer the call, so a misspelt effect is reported at once.
  if (EffectCodeFromName(effect.GetName()) == 0 && !effectPending) {
    RaiseScriptSyntaxError(kCreateCommandsFileId, kLineEffectName, effect.GetName());
  }
  if (compiler.IsDeferred()) return;
  // Checked only past the deferred stop, unlike the effect's name. The width comes first, so it is
  // the one reported when both are wrong.
  if (width.GetKind() != kKindInt) RaiseScriptSyntaxError(kCreateCommandsFileId, kLineEffectWidth);
  if (height.GetKind() != kKindInt)
    RaiseScriptSyntaxError(kCreateCommandsFileId, kLineEffectHeight);
  auto decor = std::make_unique<CEffect>(0, 0, common.z, width.GetInt(), height.GetInt(), effect,
                                         compiler.GetCurrentDirectory());
  EmitCreateDecor(compiler, block, std::move(decor), common);
}
