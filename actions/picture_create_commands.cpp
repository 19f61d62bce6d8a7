/*
 * Compiles the Create commands of the picture decors: each function sets defaults, parses the
 * shared Create keywords together with its own, turns words into codes, builds the decor and hands
 * it to EmitCreateDecor with the shared values. Between parsing and building stands the deferred
 * test: in a deferred check nothing is built or emitted, and variables still hold their defaults.
 * Checks whose default is valid therefore run before that test, while size checks whose default
 * would be refused run after it. The decors are built at 0, 0 with only their z taken from the
 * shared values, since Create commands place them with a separate Move.
 */
#include "actions/picture_create_commands.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "actions/create_commands.h"
#include "decor/core/node.h"
#include "decor/library/buffer.h"
#include "decor/library/color.h"
#include "decor/library/copy.h"
#include "decor/library/frame.h"
#include "decor/library/line.h"
#include "decor/library/mask.h"
#include "decor/library/movie.h"
#include "decor/library/number.h"
#include "decor/library/outline.h"
#include "decor/library/snapshot.h"
#include "decor/library/window_decor.h"
#include "foundation/file_path.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"

namespace {

// The lines of these commands' checks, under the Create commands' source-file id.
constexpr int kLineWindowWidth = 538;
// Each check has its own number, passed with the file id to the syntax error, so that a report
// tells which keyword was refused.
constexpr int kLineWindowHeight = 540;
constexpr int kLineLineShape = 601;
constexpr int kLineLineConnect = 603;
constexpr int kLineLineQuality = 605;
constexpr int kLineMovieFlow = 632;
constexpr int kLineNumberAlign = 672;
constexpr int kLineOutlineShape = 742;
constexpr int kLineOutlinePart = 748;
constexpr int kLineOutlineWidth = 771;
constexpr int kLineOutlineHeight = 773;

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int kOutlineThick = 12;

// The codes go to the CLine constructor as they are, so they have to stay in step with what that
// class expects.
constexpr CNamedValue kLineShapes[] = {
    {"Point", 1}, {"Linear", 2}, {"Hermite", 3}, {"Bezier", 4}, {"BSpline", 5}};
constexpr CNamedValue kLineConnections[] = {{"Normal", 1}, {"Loop", 2}, {"Break", 3}};
constexpr CNamedValue kLineQualities[] = {{"Rough", 0}, {"Fine", 1}};
constexpr CNamedValue kMovieFlows[] = {{"Once", 0}, {"Repeat", 1}};
constexpr CNamedValue kPictureNumberAligns[] = {{"Left", CNumber::kAlignLeft},
                                                {"Center", CNumber::kAlignCenter},
                                                {"Right", CNumber::kAlignRight}};

// These codes are bits that OutlinePartBits combines with OR, unlike the other tables, where one
// word selects one code.
constexpr CNamedValue kOutlineParts[] = {{"Left", kOutlinePartLeft},
                                         {"Top", kOutlinePartTop},
                                         {"Right", kOutlinePartRight},
                                         {"Bottom", kOutlinePartBottom},
                                         {"All", kOutlinePartAll}};

// The decor constructors take the sampling as a small number, while the keyword parser fills a
// bool.
std::uint8_t SamplingOf(bool smooth) { return smooth ? 1 : 0; }

// The code of a word of the command's list; another word is refused, naming it. A word read
// from a variable in a deferred check still holds its default here and passes.
int WordCode(std::span<const CNamedValue> table, const std::string& word, int line) {
  const std::optional<int> code = FindNamedWord(table, word);
  // The optional is tested rather than its value, because 0 is a valid code, as for "Rough" and
  // "Once".
  if (!code) RaiseScriptSyntaxError(kCreateCommandsFileId, line, word);
  return *code;
}

// The code of a border style name; another name is refused, naming it.
int OutlineStyleCode(const std::string& name) {
  const int code = OutlineStyleFromName(name);
  // Here 0 does mean failure: OutlineStyleFromName's result of 0 is treated as an unknown name, so
  // no real style may have that code.
  if (code == 0) RaiseScriptSyntaxError(kCreateCommandsFileId, kLineOutlineShape, name);
  return code;
}

// The int a size keyword must hold.
int RequiredInt(const CVariant& value, int line) {
  // A float or a percent is refused, not converted. The callers start from a percent default,
  // which makes an omitted size fail here like one of the wrong kind.
  if (value.GetKind() != kKindInt) RaiseScriptSyntaxError(kCreateCommandsFileId, line);
  return value.GetInt();
}

}  // namespace

// Splits the list at commas, blanks and tabs and joins the bits of its words. For "Left, Top" it
// takes "Left" at 0 to 4, finds nothing between the comma and the blank, then takes "Top" at 6 to
// 9. A repeated word changes nothing, an empty list gives 0, and an unknown word is a syntax error
// that names it.
int OutlinePartBits(const std::string& list) {
  int bits = 0;
  std::size_t at = 0;
  while (at < list.size()) {
    // Without a further separator the search returns npos; the minimum turns that into the list's
    // end, so the last word is still taken and the loop stops.
    const std::size_t end = std::min(list.find_first_of(", \t", at), list.size());
    // Two separators in a row give an empty stretch, which is skipped instead of being looked up
    // as a word.
    if (end > at) bits |= WordCode(kOutlineParts, list.substr(at, end - at), kLineOutlinePart);
    at = end + 1;
  }
  return bits;
}

void CompileCreateNodeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  CCreateCommonValues common;
  // A node has no keywords of its own, hence the empty list; everything it needs is in the shared
  // values.
  ParseCreateKeywords(compiler, command, common, {});
  if (compiler.IsDeferred()) return;
  EmitCreateDecor(compiler, block, std::make_unique<CNode>(0, 0, common.z), common);
}

void CompileCreateColorCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block) {
  CCreateCommonValues common;
  int width = 0;
  int height = 0;
  // A command without "color" gets a fully opaque black, and without "w" or "h" a size of 0 on
  // that axis.
  std::uint32_t colour = kOpaqueBlack;
  int blend = 1;
  ParseCreateKeywords(compiler, command, common,
                      {{"w", &width},
                       {"h", &height},
                       {"color", &colour},
                       CKeywordParameter::Blend("blend", &blend)});
  if (compiler.IsDeferred()) return;
  EmitCreateDecor(compiler, block,
                  std::make_unique<CColor>(0, 0, common.z, width, height, colour, blend), common);
}

void CompileCreateWindowCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  CCreateCommonValues common;
  // The percent defaults act as a mark for "not given": the sizes are read as variants so that
  // RequiredInt can tell a missing or percent size from a pixel count.
  CVariant width = MakePercentVariant(100.0);
  CVariant height = MakePercentVariant(100.0);
  ParseCreateKeywords(compiler, command, common, {{"w", &width}, {"h", &height}});
  if (compiler.IsDeferred()) return;
  // These checks must stay behind the deferred return. There a size held in a variable would still
  // be the percent default, and a valid command would be refused.
  const int w = RequiredInt(width, kLineWindowWidth);
  const int h = RequiredInt(height, kLineWindowHeight);
  EmitCreateDecor(compiler, block, std::make_unique<CWindow>(0, 0, common.z, w, h), common);
}

void CompileCreateBufferCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  CCreateCommonValues common;
  int width = 0;
  int height = 0;
  std::uint32_t colour = kOpaqueBlack;
  int blend = 1;
  // The Sampling keyword writes a bool, and it becomes the constructor's number only when the
  // buffer is built.
  bool smooth = false;
  ParseCreateKeywords(compiler, command, common,
                      {{"w", &width},
                       {"h", &height},
                       {"color", &colour},
                       CKeywordParameter::Blend("blend", &blend),
                       CKeywordParameter::Sampling("sampling", &smooth)});
  if (compiler.IsDeferred()) return;
  EmitCreateDecor(
      compiler, block,
      std::make_unique<CBuffer>(0, 0, common.z, width, height, colour, blend, SamplingOf(smooth)),
      common);
}

void CompileCreateMaskCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  CCreateCommonValues common;
  // The path is only handed on to the decor; this function does not open the file, so it reports
  // no missing mask itself.
  CFilePath mask;
  int blend = 1;
  bool smooth = false;
  ParseCreateKeywords(compiler, command, common,
                      {{"mask", &mask},
                       CKeywordParameter::Blend("blend", &blend),
                       CKeywordParameter::Sampling("sampling", &smooth)});
  if (compiler.IsDeferred()) return;
  EmitCreateDecor(compiler, block,
                  std::make_unique<CMask>(0, 0, common.z, mask, blend, SamplingOf(smooth)), common);
}

void CompileCreateLineCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  CCreateCommonValues common;
  // The defaults must be words of their tables. In a deferred check a word from a variable still
  // has its default, and the lookups below run in that case too.
  std::string shape = "Linear";
  std::string connect = "Normal";
  std::string quality = "Fine";
  std::uint32_t colour = kOpaqueBlack;
  int blend = 1;
  ParseCreateKeywords(compiler, command, common,
                      {{"shape", &shape},
                       {"connect", &connect},
                       {"quality", &quality},
                       {"color", &colour},
                       CKeywordParameter::Blend("blend", &blend)});
  // All three words are looked up before the deferred return, so a misspelt literal is found in a
  // deferred check as well. With several wrong words the first in this order is the one reported.
  const int shapeCode = WordCode(kLineShapes, shape, kLineLineShape);
  const int connectCode = WordCode(kLineConnections, connect, kLineLineConnect);
  const int qualityCode = WordCode(kLineQualities, quality, kLineLineQuality);
  if (compiler.IsDeferred()) return;
  EmitCreateDecor(compiler, block,
                  std::make_unique<CLine>(0, 0, common.z, shapeCode, connectCode, colour,
                                          qualityCode == 1, blend),
                  common);
}

void CompileCreateMovieCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block) {
  CCreateCommonValues common;
  CFilePath movie;
  int blend = 1;
  bool smooth = false;
  bool audio = true;
  // Playing once with sound is the default; "Repeat" has code 1 and is what sets the repeat flag
  // below.
  std::string flow = "Once";
  ParseCreateKeywords(compiler, command, common,
                      {{"movie", &movie},
                       CKeywordParameter::Blend("blend", &blend),
                       CKeywordParameter::Sampling("sampling", &smooth),
                       {"audio", &audio},
                       {"flow", &flow}});
  const bool repeat = WordCode(kMovieFlows, flow, kLineMovieFlow) == 1;
  if (compiler.IsDeferred()) return;
  EmitCreateDecor(
      compiler, block,
      std::make_unique<CMovie>(0, 0, common.z, movie, audio, repeat, blend, SamplingOf(smooth)),
      common);
}

void CompileCreateNumberCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  CCreateCommonValues common;
  CCreateNumberValues number;
  // CCreateNumberValues supplies its own keyword list and passes it to this callback, which adds
  // the shared keywords and parses. The parse has to happen inside the callback, because the array
  // behind an initializer_list may be gone once the call ends. The alignment is looked up only
  // after this has filled the values.
  number.ReadWith([&](std::initializer_list<CKeywordParameter> own) {
    ParseCreateKeywords(compiler, command, common, own);
  });
  // The alignment words come from this file's own table, not from CCreateNumberValues, so a new
  // alignment has to be added there.
  const int alignCode = WordCode(kPictureNumberAligns, number.align, kLineNumberAlign);
  if (compiler.IsDeferred()) return;
  EmitCreateDecor(compiler, block,
                  std::make_unique<CNumber>(0, 0, common.z, number.blend, SamplingOf(number.smooth),
                                            number.image, number.width, number.height, number.value,
                                            number.digit, number.fill, alignCode, number.offset),
                  common);
}

void CompileCreateCopyCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  CCreateCommonValues common;
  // The target stays text: CCopy receives the string as written, and no decor is looked up while
  // compiling.
  std::string target;
  ParseCreateKeywords(compiler, command, common, {{"target", &target}});
  if (compiler.IsDeferred()) return;
  EmitCreateDecor(compiler, block, std::make_unique<CCopy>(0, 0, common.z, target), common);
}

void CompileCreateSnapshotCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block) {
  CCreateCommonValues common;
  // There is no size or file keyword here; besides the shared values, only the blend mode and
  // sampling reach the snapshot.
  int blend = 1;
  bool smooth = false;
  ParseCreateKeywords(compiler, command, common,
                      {CKeywordParameter::Blend("blend", &blend),
                       CKeywordParameter::Sampling("sampling", &smooth)});
  if (compiler.IsDeferred()) return;
  EmitCreateDecor(compiler, block,
                  std::make_unique<CSnapshot>(0, 0, common.z, blend, SamplingOf(smooth)), common);
}

void CompileCreateFrameCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block) {
  CCreateCommonValues common;
  CFilePath image;
  // The frame has two separate sets of drawing settings: these for its image, and the "outline_"
  // ones for its border. Both are ints and bools, so swapping them in the constructor call would
  // still compile.
  int blend = 1;
  bool smooth = false;
  std::string shape = "Fade";
  std::uint32_t colour = kOpaqueWhite;
  int thick = kOutlineThick;
  int outlineBlend = 1;
  bool outlineSmooth = false;
  std::string part = "All";
  bool adaptive = false;
  ParseCreateKeywords(compiler, command, common,
                      {{"image", &image},
                       CKeywordParameter::Blend("blend", &blend),
                       CKeywordParameter::Sampling("sampling", &smooth),
                       {"outline_shape", &shape},
                       {"outline_color", &colour},
                       {"outline_thick", &thick},
                       CKeywordParameter::Blend("outline_blend", &outlineBlend),
                       CKeywordParameter::Sampling("outline_sampling", &outlineSmooth),
                       {"outline_part", &part},
                       {"outline_adaptive", &adaptive}});
  // The border's style and parts are checked in a deferred pass too, which works because "Fade"
  // and "All" are the defaults. A frame takes no size keywords, so nothing is left to check after
  // the return.
  const int style = OutlineStyleCode(shape);
  const int bits = OutlinePartBits(part);
  if (compiler.IsDeferred()) return;
  EmitCreateDecor(
      compiler, block,
      std::make_unique<CFrame>(0, 0, common.z, image, blend, SamplingOf(smooth), style, colour,
                               thick, bits, outlineBlend, SamplingOf(outlineSmooth), adaptive),
      common);
}

void CompileCreateOutlineCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block) {
  CCreateCommonValues common;
  // As in the window command, the percent defaults stand for a size that was not given and are
  // refused once the command is really compiled.
  CVariant width = MakePercentVariant(100.0);
  CVariant height = MakePercentVariant(100.0);
  std::string shape = "Fade";
  std::uint32_t colour = kOpaqueWhite;
  int thick = kOutlineThick;
  int blend = 1;
  bool smooth = false;
  std::string part = "All";
  bool adaptive = false;
  ParseCreateKeywords(compiler, command, common,
                      {{"w", &width},
                       {"h", &height},
                       {"shape", &shape},
                       {"color", &colour},
                       {"thick", &thick},
                       CKeywordParameter::Blend("blend", &blend),
                       CKeywordParameter::Sampling("sampling", &smooth),
                       {"part", &part},
                       {"adaptive", &adaptive}});
  // The parts are checked before the style here, the reverse of the frame command, so a command
  // with both wrong reports the part first.
  const int bits = OutlinePartBits(part);
  const int style = OutlineStyleCode(shape);
  if (compiler.IsDeferred()) return;
  // The sizes wait until after the deferred return, unlike the words above, because their defaults
  // would not pass the check.
  const int w = RequiredInt(width, kLineOutlineWidth);
  const int h = RequiredInt(height, kLineOutlineHeight);
  EmitCreateDecor(compiler, block,
                  std::make_unique<COutline>(0, 0, common.z, w, h, style, colour, thick, bits,
                                             blend, SamplingOf(smooth), adaptive),
                  common);
}
