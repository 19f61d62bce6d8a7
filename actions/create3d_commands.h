#pragma once
// The Create commands of the 3D stage. Create3DStage reads the common 2D keywords and its own
// (size, projection, render mode, origin of the view); the decors that live in a stage read the
// common 3D keywords (name, position, opacity, scale and rotation in degrees, sort, hit) and
// their own, and EmitCreate3DDecor sets those values on the prototype itself and appends the
// create instruction alone.

#include <initializer_list>
#include <memory>
#include <string>

#include "script/compiler/keyword_parameters.h"
#include "script/values/variant.h"

class C3DNode;
class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

// The common 3D keywords' values, holding their defaults until read.
struct CCreate3DCommonValues {
  CCreate3DCommonValues();

  std::string name;  // required: the new decor's path under the decor the script runs for
  float x = 0, y = 0, z = 0;
  float sx = 100, sy = 100, sz = 100;  // percents
  float rx = 0, ry = 0, rz = 0;        // degrees
  float alpha = 100;                   // percent
  CVariant sort;                       // bool false; an int sorts under that number
  std::string hit = "None";            // "None", "Normal" or "Detail"
};

// Reads the common 3D keywords, then the command's own, in one reading of the call.
void ParseCreate3DKeywords(CScriptCompiler& compiler, CCommandInterface& command,
                           CCreate3DCommonValues& values,
                           std::initializer_list<CKeywordParameter> own);

// Sets opacity, position, scale, rotation, sort and hit mode on the prototype, gives it the
// compiler's version level and appends the create instruction. A sort that is neither a bool nor
// an int, or an unknown hit word, is a fatal "Sintax Error"; an empty name the "Internal Error"
// of the create instruction.
void EmitCreate3DDecor(CScriptCompiler& compiler, CCodeBlock& block, std::unique_ptr<C3DNode> decor,
                       const CCreate3DCommonValues& values);

// Create3DStage: the common 2D keywords, then "w", "h", "proj", "render", "origin_x",
// "origin_y".
void CompileCreate3DStageCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block);
void CompileCreate3DNodeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
// Create3DObject: "class", the script class of the object (from the file being compiled).
void CompileCreate3DObjectCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block);
// Create3DButton: "class" and "group" (comma-separated control groups); focusable, first in
// tab order, repeating after 500 ms every 100 ms.
void CompileCreate3DButtonCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block);
// Create3DImage: "image", "blend", "sampling", "back", "ox", "oy", "render"; the alignment of
// the picture by "ox" and "oy" follows the create instruction.
void CompileCreate3DImageCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block);
// Create3DColor: "w", "h" (floats), "color", "blend", "render".
void CompileCreate3DColorCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block);
// Create3DModel: "model", "render", "blend".
void CompileCreate3DModelCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block);
// Create3DAnimation: "blend", "sampling" (checked, not used), "script", "interval", "loop",
// "silent".
void CompileCreate3DAnimationCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                     CCodeBlock& block);
// Create3DNumber: "image", "blend", "sampling", "w", "h", "value", "digit", "fill", "offset",
// "align".
void CompileCreate3DNumberCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block);
