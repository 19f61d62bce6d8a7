/*
 * Compiles the Create calls of the 3D stage and of the decors inside it into create instructions.
 * Each compile function sets up locals with defaults, lets one reading of the call overwrite them,
 * checks its own words, returns if the compiler is deferring, and only then builds a prototype.
 * The stage goes through the 2D helpers ParseCreateKeywords and EmitCreateDecor; the rest use
 * ParseCreate3DKeywords and EmitCreate3DDecor. Word checks placed before the deferred return also
 * cover deferred calls, while the "sort" and "hit" checks in EmitCreate3DDecor wait for the real
 * compilation.
 */
#include "actions/create3d_commands.h"

#include <vector>

#include "actions/actions3d.h"
#include "actions/create_commands.h"
#include "actions/create_instructions.h"
#include "actions/picture_create_commands.h"
#include "foundation/file_path.h"
#include "foundation/math2d.h"
#include "scene3d/animation3d.h"
#include "scene3d/button3d.h"
#include "scene3d/number3d.h"
#include "scene3d/object3d.h"
#include "scene3d/picture3d.h"
#include "scene3d/stage3d.h"
#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"

namespace {

// The refusals of the 3D Create commands.
constexpr int kLineProjection = 1612;
// Reported for two refusals of the stage's "render": a word missing from kRenderWords, and
// "Default".
constexpr int kLineStageRender = 1618;
constexpr int kLineOriginX = 1627;
constexpr int kLineOriginY = 1636;
// Shared by the image, colour and model commands, which all check "render" through RenderCode.
constexpr int kLineRender = 1651;
constexpr int kLineSort = 1668;
constexpr int kLineHit = 1674;
constexpr int kLine3DNumberAlign = 1702;

// Must differ from the codes of the other render words: Create3DStage compares against it to find
// out that "Default" was written.
constexpr int kRenderDefault = 1;
constexpr CNamedValue kRenderWords[] = {
    {"Default", kRenderDefault},     {"Point", kRender3DPoint}, {"SharpWire", kRender3DSharpWire},
    {"FineWire", kRender3DFineWire}, {"Plane", kRender3DPlane}, {"Flat", kRender3DFlat},
    {"Glow", kRender3DGlow}};
// The codes are read as a truth value by Create3DStage: zero is perspective, anything else
// orthographic.
constexpr CNamedValue kProjectionWords[] = {{"Perspective", 0}, {"Ortho", 1}};
constexpr CNamedValue kHit3DWords[] = {
    {"None", kHit3DNone}, {"Normal", kHit3DShape}, {"Detail", kHit3DDetail}};
constexpr CNamedValue kNumberAligns[] = {{"Left", C3DNumber::kAlignLeft},
                                         {"Center", C3DNumber::kAlignCenter},
                                         {"Right", C3DNumber::kAlignRight}};

// Scripts write opacity and scale as percents, the decors take factors: 250 becomes 2.5.
constexpr double kCreate3dCommandsFactorPerPercent = 0.01;
// Every animation is drawn flat.
constexpr int kAnimationRenderMode = kRender3DFlat;

// Lets "Default" through as kRenderDefault, so the decor's constructor receives that code; the
// stage cannot use this helper because it refuses the word.
int RenderCode(const std::string& word) {
  return ParseNamedWord(kRenderWords, word, kCreateCommandsFileId, kLineRender);
}

// An origin of the stage's view: an int as it is, or the one word for half the extent.
int StageOrigin(const CVariant& value, const char* centreWord, int extent, int line) {
  // An int is taken as written and is not held to the extent, so an origin outside the view is
  // accepted.
  if (value.GetKind() == kKindInt) return value.GetInt();
  // Integer division rounds an odd extent down: 800 gives 400, 601 gives 300.
  if (value.GetKind() == kKindString && value.GetString() == centreWord) return extent / 2;
  // Other kinds, such as percents, end here, and so does the word of the other axis, for example
  // "Middle" given for origin_x. Nothing is returned after this call, so it must not come back.
  RaiseScriptSyntaxError(kCreateCommandsFileId, line);
}

}  // namespace

// The kind matters as much as the value: EmitCreate3DDecor accepts only a bool or an int, and a
// call that leaves "sort" out is judged by what is set here.
CCreate3DCommonValues::CCreate3DCommonValues() { sort.SetBool(false); }

// Each table entry pairs a keyword with the address of the variable that receives it, so the
// values and the variables behind the command's own entries must stay alive until the parse
// returns. A keyword the call leaves out keeps the default already in its variable.
void ParseCreate3DKeywords(CScriptCompiler& compiler, CCommandInterface& command,
                           CCreate3DCommonValues& values,
                           std::initializer_list<CKeywordParameter> own) {
  std::vector<CKeywordParameter> parameters = {CKeywordParameter::DecorName("name", &values.name),
                                               {"x", &values.x},
                                               {"y", &values.y},
                                               {"z", &values.z},
                                               CKeywordParameter::Percent("sx", &values.sx),
                                               CKeywordParameter::Percent("sy", &values.sy),
                                               CKeywordParameter::Percent("sz", &values.sz),
                                               {"rx", &values.rx},
                                               {"ry", &values.ry},
                                               {"rz", &values.rz},
                                               CKeywordParameter::Percent("alpha", &values.alpha),
                                               {"sort", &values.sort},
                                               {"hit", &values.hit}};
  // The command's own entries go after the common ones, and both are handed over as a single
  // table; parsing them separately would make each pass meet keywords it does not know.
  parameters.insert(parameters.end(), own.begin(), own.end());
  compiler.ParseKeywordParameters(command, parameters);
}

// Takes over the prototype and writes the common values into it, so every clone made when the
// instruction runs already carries them. Both words that can be refused are settled before the
// first setter and before the block is touched.
void EmitCreate3DDecor(CScriptCompiler& compiler, CCodeBlock& block, std::unique_ptr<C3DNode> decor,
                       const CCreate3DCommonValues& values) {
  bool sorted = false;
  int sortNumber = 0;
  // The kind decides before the value does: false gives unsorted, true gives sorted under 0, and
  // an int gives sorted under that number. The int 0 therefore means sorted under 0, not false.
  if (values.sort.GetKind() == kKindBool) {
    sorted = values.sort.GetBool();
  } else if (values.sort.GetKind() == kKindInt) {
    sorted = true;
    sortNumber = values.sort.GetInt();
  } else {
    RaiseScriptSyntaxError(kCreateCommandsFileId, kLineSort);
  }
  const int hitMode = ParseNamedWord(kHit3DWords, values.hit, kCreateCommandsFileId, kLineHit);
  // An alpha of 50 becomes an opacity of 0.5.
  decor->SetOpacity(values.alpha * kCreate3dCommandsFactorPerPercent);
  decor->SetPosition(CVector3(values.x, values.y, values.z));
  decor->SetScale(CVector3(values.sx * kCreate3dCommandsFactorPerPercent,
                           values.sy * kCreate3dCommandsFactorPerPercent,
                           values.sz * kCreate3dCommandsFactorPerPercent));
  // Scripts give degrees and the decor takes radians, so an "rx" of 180 is stored as about 3.1416.
  decor->SetRotation(CVector3(values.rx * kRadiansPerDegree, values.ry * kRadiansPerDegree,
                              values.rz * kRadiansPerDegree));
  decor->SetSorted(sorted);
  decor->SetSortNumber(sortNumber);
  decor->Set3DHitMode(hitMode);
  decor->SetSpaceKind(compiler.GetMode());
  // The prototype is handed over here and the local pointer is empty afterwards, so anything else
  // to be set on it has to come before this line.
  block.Append(std::make_unique<CCreateDecorInstruction>(values.name, std::move(decor)));
}

void CompileCreate3DStageCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block) {
  // The stage itself is placed as a 2D decor, hence the 2D common values; the 3D ones apply only
  // to what lives inside it.
  CCreateCommonValues common;
  int width = 800;
  int height = 600;
  std::string projection = "Perspective";
  std::string render = "Flat";
  // Variants, because each origin may be an int or a word. With the default size the two words
  // resolve to 400 and 300.
  CVariant originX = MakeStringVariant("Center");
  CVariant originY = MakeStringVariant("Middle");
  ParseCreateKeywords(compiler, command, common,
                      {{"w", &width},
                       {"h", &height},
                       {"proj", &projection},
                       {"render", &render},
                       {"origin_x", &originX},
                       {"origin_y", &originY}});
  const bool orthographic =
      ParseNamedWord(kProjectionWords, projection, kCreateCommandsFileId, kLineProjection) != 0;
  const int renderMode =
      ParseNamedWord(kRenderWords, render, kCreateCommandsFileId, kLineStageRender);
  // "Default" is in the shared table, so the lookup above accepts it; it is turned down here so
  // that the stage always gets a concrete mode.
  if (renderMode == kRenderDefault) RaiseScriptSyntaxError(kCreateCommandsFileId, kLineStageRender);
  // Must follow the parse, since the centre depends on the size just read: a "w" of 1000 puts the
  // default origin_x at 500.
  const int x = StageOrigin(originX, "Center", width, kLineOriginX);
  const int y = StageOrigin(originY, "Middle", height, kLineOriginY);
  if (compiler.IsDeferred()) return;
  // The order key goes in through the constructor, because EmitCreateDecor does not apply
  // common.z.
  auto stage = std::make_unique<C3DStage>(common.z, width, height, x, y);
  stage->SetRenderMode(renderMode);
  stage->SetOrthographic(orthographic);
  EmitCreateDecor(compiler, block, std::move(stage), common);
}

void CompileCreate3DNodeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  CCreate3DCommonValues common;
  // The empty list means that a node accepts the common 3D keywords and nothing more.
  ParseCreate3DKeywords(compiler, command, common, {});
  if (compiler.IsDeferred()) return;
  EmitCreate3DDecor(compiler, block, std::make_unique<C3DNode>(0), common);
}

void CompileCreate3DObjectCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block) {
  CCreate3DCommonValues common;
  CCommandValue classCommand;
  ParseCreate3DKeywords(compiler, command, common, {{"class", &classCommand}});
  if (compiler.IsDeferred()) return;
  // The class command is paired with the file being compiled, so the class belongs to the script
  // that contains the call.
  EmitCreate3DDecor(compiler, block, std::make_unique<C3DObject>(compiler.GetFile(), classCommand),
                    common);
}

void CompileCreate3DButtonCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block) {
  CCreate3DCommonValues common;
  CCommandValue classCommand;
  std::string groups;
  ParseCreate3DKeywords(compiler, command, common, {{"class", &classCommand}, {"group", &groups}});
  if (compiler.IsDeferred()) return;
  // The repeat timing comes from the constants of C3DButton and the focus settings are fixed here;
  // unlike CreateButton, this command reads no keywords for them.
  auto button = std::make_unique<C3DButton>(compiler.GetFile(), classCommand, true, 0,
                                            C3DButton::kPressBegin, C3DButton::kPressCycle);
  // Set while the button is still held here, since EmitCreate3DDecor takes it away.
  button->SetGroups(groups);
  EmitCreate3DDecor(compiler, block, std::move(button), common);
}

void CompileCreate3DImageCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block) {
  CCreate3DCommonValues common;
  CFilePath image;
  int blend = 1;
  bool smooth = false;
  bool back = false;
  // Kept as variants and passed on untouched to the align instruction; this function does not
  // check them.
  CVariant ox = MakeStringVariant("Center");
  CVariant oy = MakeStringVariant("Middle");
  std::string render = "Default";
  ParseCreate3DKeywords(compiler, command, common,
                        {{"image", &image},
                         CKeywordParameter::Blend("blend", &blend),
                         CKeywordParameter::Sampling("sampling", &smooth),
                         {"back", &back},
                         {"ox", &ox},
                         {"oy", &oy},
                         {"render", &render}});
  // Placed before the deferred return so that a wrong render word is refused in a deferred call as
  // well.
  const int renderMode = RenderCode(render);
  if (compiler.IsDeferred()) return;
  auto decor = std::make_unique<C3DImage>(0, image, renderMode, blend, smooth);
  // The keyword is the opposite of the setting: "back" true keeps the back faces visible, and the
  // default false culls them.
  decor->SetCullBackFaces(!back);
  const std::string name = common.name;
  EmitCreate3DDecor(compiler, block, std::move(decor), common);
  // Has to be appended after the create instruction: its label is the name of the new decor, which
  // does not exist until that instruction has run. It is appended even when "ox" and "oy" keep
  // their defaults.
  block.AppendLabelled(name, std::make_unique<CAlign3DImageInstruction>(ox, oy, false));
}

void CompileCreate3DColorCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block) {
  CCreate3DCommonValues common;
  // Both sizes start at zero, so a call that leaves them out creates a rectangle without area.
  float width = 0;
  float height = 0;
  std::uint32_t colour = 0xFF000000u;
  int blend = 1;
  std::string render = "Default";
  ParseCreate3DKeywords(compiler, command, common,
                        {{"w", &width},
                         {"h", &height},
                         {"color", &colour},
                         CKeywordParameter::Blend("blend", &blend),
                         {"render", &render}});
  // Checked even when deferred, like the image's render word.
  const int renderMode = RenderCode(render);
  if (compiler.IsDeferred()) return;
  EmitCreate3DDecor(compiler, block,
                    std::make_unique<C3DColor>(0, width, height, colour, renderMode, blend),
                    common);
}

void CompileCreate3DModelCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block) {
  CCreate3DCommonValues common;
  CFilePath model;
  std::string render = "Default";
  int blend = 1;
  ParseCreate3DKeywords(
      compiler, command, common,
      {{"model", &model}, {"render", &render}, CKeywordParameter::Blend("blend", &blend)});
  // The word is turned into its code first because the model takes the code in its constructor,
  // and a deferred call still gets the check.
  const int renderMode = RenderCode(render);
  if (compiler.IsDeferred()) return;
  EmitCreate3DDecor(compiler, block, std::make_unique<C3DModel>(0, model, renderMode, blend),
                    common);
}

void CompileCreate3DAnimationCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                     CCodeBlock& block) {
  CCreate3DCommonValues common;
  int blend = 1;
  bool smooth = false;
  CFilePath script;
  int interval = 33;
  bool loop = false;
  bool silent = false;
  ParseCreate3DKeywords(compiler, command, common,
                        {CKeywordParameter::Blend("blend", &blend),
                         CKeywordParameter::Sampling("sampling", &smooth),
                         {"script", &script},
                         {"interval", &interval},
                         {"loop", &loop},
                         {"silent", &silent}});
  // This command has no word table of its own to check, so a deferred call ends right after its
  // keywords are read.
  if (compiler.IsDeferred()) return;
  auto decor =
      std::make_unique<C3DAnimation>(0, script, interval, loop, kAnimationRenderMode, blend);
  // Not a constructor argument, so it is set on the prototype before the hand-over and reaches
  // each clone from there.
  decor->SetSilent(silent);
  EmitCreate3DDecor(compiler, block, std::move(decor), common);
}

void CompileCreate3DNumberCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block) {
  CCreate3DCommonValues common;
  CCreateNumberValues number;
  // CCreateNumberValues owns the number's keywords and lends them to the callback, which adds the
  // common 3D ones. The list is copied into the parse table inside the call and is not kept.
  number.ReadWith([&](std::initializer_list<CKeywordParameter> own) {
    ParseCreate3DKeywords(compiler, command, common, own);
  });
  // Must come after ReadWith, which fills number.align, and before the deferred return so that a
  // wrong word is refused either way.
  const int alignCode =
      ParseNamedWord(kNumberAligns, number.align, kCreateCommandsFileId, kLine3DNumberAlign);
  if (compiler.IsDeferred()) return;
  EmitCreate3DDecor(compiler, block,
                    std::make_unique<C3DNumber>(
                        0, number.blend, number.smooth, number.image, number.width, number.height,
                        number.value, number.digit, number.fill, alignCode, number.offset),
                    common);
}
