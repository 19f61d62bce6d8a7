#pragma once
// The Create commands of the plain, picture and shape decors that read only the common keywords
// and a few of their own: nodes, colour rectangles, windows, buffers, masks, lines, movies,
// numbers, copies, snapshots, frames and outlines. Each reads the common keywords first, maps its
// words to codes (also in a deferred check, so a constant word outside its list fails at once) and,
// unless the call is deferred, builds the decor at (0, 0) with "z" as its order key and emits it.

#include <string>

#include "foundation/file_path.h"
#include "script/compiler/keyword_parameters.h"
#include "script/values/variant.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

// No own keywords.
void CompileCreateNodeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
// "w", "h" (ints, 0), "color" (opaque black), "blend".
void CompileCreateColorCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
// "w", "h": required ints (their percent defaults are refused).
void CompileCreateWindowCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
// "w", "h" (ints, 0), "color" (opaque black), "blend", "sampling".
void CompileCreateBufferCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
// "mask" (file), "blend", "sampling".
void CompileCreateMaskCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
// "shape" ("Linear"), "connect" ("Normal"), "quality" ("Fine"), "color" (opaque black),
// "blend".
void CompileCreateLineCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
// "movie" (file), "blend", "sampling", "audio" (true), "flow" ("Once" or "Repeat").
void CompileCreateMovieCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
// The own keywords of the number decors' Create commands, 2D and 3D, holding their defaults
// until read: "image" (file), "blend", "sampling", "w", "h" (an int or "Auto"), "value" (0),
// "digit" (1), "fill" (false), "offset" (0), "align" ("Right"; each command maps the word).
struct CCreateNumberValues {
  CFilePath image;
  int blend = 1;
  bool smooth = false;
  CVariant width = MakeStringVariant("Auto");
  CVariant height = MakeStringVariant("Auto");
  int value = 0;
  int digit = 1;
  bool fill = false;
  int offset = 0;
  std::string align = "Right";

  // Hands the keywords that read these values to read, which reads them in one reading of the
  // call with the command's common keywords.
  template <class Read>
  void ReadWith(Read&& read) {
    read({{"image", &image},
          CKeywordParameter::Blend("blend", &blend),
          CKeywordParameter::Sampling("sampling", &smooth),
          {"w", &width},
          {"h", &height},
          {"value", &value},
          {"digit", &digit},
          {"fill", &fill},
          {"offset", &offset},
          {"align", &align}});
  }
};

// The number keywords; "align" is "Left", "Center" or "Right".
void CompileCreateNumberCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block);
// "target": the path of the decor whose drawing the copy repeats, checked when it draws.
void CompileCreateCopyCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block);
// "blend", "sampling". Refused in constructors and "ready" blocks by the command tables.
void CompileCreateSnapshotCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block);
// The sides a list of border part words names ("Left,Top", "Right Bottom", "All"), their bits
// OR-ed; the words are separated by commas or blanks. A word outside "Left", "Top", "Right",
// "Bottom" and "All" is a fatal "Sintax Error".
int OutlinePartBits(const std::string& list);

// "image" (file), "blend", "sampling", and the border's "outline_shape" ("Fade"),
// "outline_color" (opaque white), "outline_thick" (12), "outline_blend", "outline_sampling",
// "outline_part" ("All") and "outline_adaptive" (false).
void CompileCreateFrameCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block);
// "w", "h": required ints (their percent defaults are refused); "shape" ("Fade"), "color"
// (opaque white), "thick" (12), "blend", "sampling", "part" ("All"), "adaptive" (false).
void CompileCreateOutlineCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block);
