#pragma once
// What the 2D Create commands share: the thirteen keywords each reads before its own, and the
// emitter that turns a prototype decor and those values into the create instruction and the
// instructions that place the new decor (origin, position, scale, angle, opacity, tempo, each
// only when not at its default). And the Create commands built on them.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "script/compiler/keyword_parameters.h"
#include "script/values/variant.h"

class CCodeBlock;
class CCommandInterface;
class CDecor;
class CScriptCompiler;

// The source-file id the Create commands' refusals name, whichever source holds the check.
inline constexpr int kCreateCommandsFileId = 20508;

// The common keywords' values, holding their defaults until read.
struct CCreateCommonValues {
  CCreateCommonValues();

  std::string name;  // required: the new decor's path under the decor the script runs for
  CVariant ox;       // int 0
  CVariant oy;
  CVariant x;  // int 0
  CVariant y;
  int z = 0;    // the order key
  CVariant sx;  // percent 100
  CVariant sy;
  CVariant alpha;  // percent 100
  CVariant angle;  // int 0
  float tempo = 100.0f;
  CVariant propagation;  // bool true
  std::string hit = "Detail";
};

// Reads the common keywords, then the command's own (own, then more), in one reading of the call.
void ParseCreateKeywords(CScriptCompiler& compiler, CCommandInterface& command,
                         CCreateCommonValues& values, std::initializer_list<CKeywordParameter> own,
                         std::initializer_list<CKeywordParameter> more = {});
void ParseCreateKeywords(CScriptCompiler& compiler, CCommandInterface& command,
                         CCreateCommonValues& values, const std::vector<CKeywordParameter>& own);

// Checks the common values, gives the decor the compiler's version level, its propagation and
// hit mode, and appends the create instruction (holding the decor) and the trailing
// instructions. Every refusal is a fatal "Sintax Error"; so, for now, is an origin other than the
// default, whose trailing instruction is not built yet (the refusal names it).
void EmitCreateDecor(CScriptCompiler& compiler, CCodeBlock& block, std::unique_ptr<CDecor> decor,
                     const CCreateCommonValues& values);

// CreateImage: the common keywords, then "image" (required), "blend", "sampling", "flip_h",
// "flip_v", "color", "source_x", "source_y", "source_w", "source_h".
void CompileCreateImageCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
