/*
 * Compiles the script commands that create buttons, sliders, edits, hit areas, objects and
 * sub-stages. Each function fills locals from the keywords, returns if the compiler is deferred,
 * builds the decor and hands it to EmitCreateDecor together with the common values. The two
 * buttons and the slider share ParseControlKeywords and EmitControl for their tab, group and
 * arrow-key settings; the others call ParseCreateKeywords and EmitCreateDecor directly.
 * Constructors receive 0, 0 and the z from the common values, so those values must be parsed
 * before the decor is built.
 */
#include "actions/control_commands.h"

#include <memory>
#include <string>

#include "actions/create_commands.h"
#include "decor/core/script_object.h"
#include "decor/core/sub_stage.h"
#include "decor/library/controls/button.h"
#include "decor/library/controls/button_ex.h"
#include "decor/library/controls/edit.h"
#include "decor/library/controls/hit.h"
#include "decor/library/controls/slider.h"
#include "foundation/file_path.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"

namespace {

// These are raised together with kCreateCommandsFileId, which is not defined here but shared with
// the other Create commands.
constexpr int kLineHitWidth = 563;
constexpr int kLineHitHeight = 566;
constexpr int kLineSliderDirection = 612;

// The slider's "direction" words: the flag of a vertical slider. The horizontal word is spelled
// so by the scripts.
constexpr CNamedValue kSliderDirectionWords[] = {{"Horizonal", 0}, {"Vertical", 1}};

// What every control's Create command reads after the common keywords.
struct CControlValues {
  // Without a "tab" keyword the variant is the int 0 rather than an empty value, so
  // ParseIndexOrInvalid still has an index to read.
  CControlValues() { tab.SetInt(0); }

  CCommandValue classCommand;
  CVariant tab;
  std::string groups;
  std::string keyLeft;
  std::string keyRight;
  std::string keyUp;
  std::string keyDown;
  bool tabValid = true;
  int tabIndex = 0;
};

// The common keywords, the controls', then the command's own; "tab" is checked also while
// deferred.
void ParseControlKeywords(CScriptCompiler& compiler, CCommandInterface& command,
                          CCreateCommonValues& common, CControlValues& values,
                          std::initializer_list<CKeywordParameter> own) {
  // The parameters hold pointers into common and values, so both must live in the caller until
  // parsing is done; the caller then reads its results from the same objects.
  ParseCreateKeywords(compiler, command, common,
                      {{"class", &values.classCommand},
                       {"tab", &values.tab},
                       {"group", &values.groups},
                       {"key_left", &values.keyLeft},
                       {"key_right", &values.keyRight},
                       {"key_up", &values.keyUp},
                       {"key_down", &values.keyDown}},
                      own);
  // Splits the raw "tab" value into the validity flag and the index that the constructors take. It
  // has to follow the parsing that fills values.tab.
  compiler.ParseIndexOrInvalid(values.tab, values.tabValid, values.tabIndex);
}

// Takes ownership of the control. Neighbours and groups have to be set before the move, as the
// pointer is null afterwards.
void EmitControl(CScriptCompiler& compiler, CCodeBlock& block, std::unique_ptr<CControl> control,
                 const CCreateCommonValues& common, const CControlValues& values) {
  control->SetKeyNeighbours(values.keyLeft, values.keyRight, values.keyUp, values.keyDown);
  control->SetGroups(values.groups);
  EmitCreateDecor(compiler, block, std::move(control), common);
}

}  // namespace

void CompileCreateButtonCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  CCreateCommonValues common;
  CControlValues values;
  int pressBegin = 0;
  int pressCycle = 0;
  ParseControlKeywords(compiler, command, common, values,
                       {{"press_begin", &pressBegin}, {"press_cycle", &pressCycle}});
  if (compiler.IsDeferred()) return;
  // The tab index, press begin and press cycle are adjacent ints, so swapping them would compile
  // without complaint.
  EmitControl(compiler, block,
              std::make_unique<CButton>(0, 0, common.z, compiler.GetFile(), values.classCommand,
                                        values.tabValid, values.tabIndex, pressBegin, pressCycle),
              common, values);
}

void CompileCreateButtonExCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block) {
  CCreateCommonValues common;
  CControlValues values;
  int pressBegin = 0;
  int pressCycle = 0;
  // The looks are parsed straight into the struct's members, so a look that is not given keeps
  // what CButtonExLooks starts with.
  CButtonExLooks looks;
  std::string target;
  CCommandValue order;
  ParseControlKeywords(compiler, command, common, values,
                       {{"press_begin", &pressBegin},
                        {"press_cycle", &pressCycle},
                        {"normal", &looks.normal},
                        {"focus", &looks.focus},
                        {"down", &looks.down},
                        {"invalid", &looks.invalid},
                        {"sound", &looks.sound},
                        {"target", &target},
                        {"order", &order}});
  if (compiler.IsDeferred()) return;
  // Unlike CButton, the constructor takes the order, looks and target between the tab index and
  // the press values.
  EmitControl(compiler, block,
              std::make_unique<CButtonEx>(0, 0, common.z, compiler.GetFile(), values.classCommand,
                                          values.tabValid, values.tabIndex, order, looks, target,
                                          pressBegin, pressCycle),
              common, values);
}

void CompileCreateSliderCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  CCreateCommonValues common;
  CControlValues values;
  std::string notify;
  CSliderRange range;
  bool reverse = false;
  // The default goes through the same word table as a given word, so it must keep the table's
  // spelling "Horizonal"; changing only one of the two would leave the default without an entry.
  std::string direction = "Horizonal";
  ParseControlKeywords(compiler, command, common, values,
                       {CKeywordParameter::DecorList("notify", &notify),
                        {"min", &range.min},
                        {"max", &range.max},
                        {"init", &range.init},
                        {"pitch", &range.pitch},
                        {"snap", &range.snap},
                        {"page", &range.page},
                        {"reverse", &reverse},
                        {"direction", &direction},
                        {"length", &range.length}});
  if (compiler.IsDeferred()) return;
  // The word is looked up only after the deferred test, so a wrong direction does not show in
  // deferred compilation. "Vertical" maps to 1 and gives true, "Horizonal" to 0 and gives false.
  const bool vertical = ParseNamedWord(kSliderDirectionWords, direction, kCreateCommandsFileId,
                                       kLineSliderDirection) != 0;
  EmitControl(
      compiler, block,
      std::make_unique<CSlider>(0, 0, common.z, compiler.GetFile(), values.classCommand,
                                values.tabValid, values.tabIndex, notify, range, vertical, reverse),
      common, values);
}

void CompileCreateEditCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  CCreateCommonValues common;
  CControlValues values;
  int width = 0;
  int height = 0;
  std::string format;
  std::string defaultText;
  // The Edit has no arrow neighbours.
  ParseCreateKeywords(compiler, command, common,
                      {{"class", &values.classCommand},
                       {"tab", &values.tab},
                       {"group", &values.groups},
                       {"w", &width},
                       {"h", &height},
                       {"format", &format},
                       {"default", &defaultText}});
  compiler.ParseIndexOrInvalid(values.tab, values.tabValid, values.tabIndex);
  if (compiler.IsDeferred()) return;
  auto edit = std::make_unique<CEdit>(0, 0, common.z, width, height, compiler.GetFile(),
                                      values.classCommand);
  // The CEdit constructor is given no tab values, so they are set here, like the groups, while
  // this function still owns the edit.
  edit->SetTab(values.tabValid, values.tabIndex);
  edit->SetFormat(format);
  edit->SetDefault(defaultText);
  edit->SetGroups(values.groups);
  EmitCreateDecor(compiler, block, std::move(edit), common);
}

void CompileCreateHitCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  CCreateCommonValues common;
  // A percent default makes a missing size distinguishable from a given one: an int 0 would look
  // just like "w" set to 0.
  CVariant width = MakePercentVariant(100.0);
  CVariant height = MakePercentVariant(100.0);
  CCommandValue classCommand;
  bool hold = true;
  ParseCreateKeywords(compiler, command, common,
                      {{"w", &width}, {"h", &height}, {"class", &classCommand}, {"hold", &hold}});
  if (compiler.IsDeferred()) return;
  // The percent defaults stand for no size: both must be given as ints.
  if (width.GetKind() != kKindInt) RaiseScriptSyntaxError(kCreateCommandsFileId, kLineHitWidth);
  if (height.GetKind() != kKindInt) RaiseScriptSyntaxError(kCreateCommandsFileId, kLineHitHeight);
  // GetInt is called only here, after both kinds have been checked.
  auto hit = std::make_unique<CHit>(0, 0, common.z, width.GetInt(), height.GetInt(),
                                    compiler.GetFile(), classCommand, hold);
  EmitCreateDecor(compiler, block, std::move(hit), common);
}

void CompileCreateObjectCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  CCreateCommonValues common;
  CCommandValue classCommand;
  bool silent = false;
  ParseCreateKeywords(compiler, command, common, {{"class", &classCommand}, {"silent", &silent}});
  if (compiler.IsDeferred()) return;
  auto object = std::make_unique<CObject>(0, 0, common.z, compiler.GetFile(), classCommand);
  // The flag is not a constructor argument, so it must be set before the object is moved into
  // EmitCreateDecor.
  object->SetSilent(silent);
  EmitCreateDecor(compiler, block, std::move(object), common);
}

void CompileCreateSubStageCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block) {
  CCreateCommonValues common;
  CFilePath script;
  // Without a "begin" keyword the sub-stage is given the command "Main".
  CCommandValue begin("Main");
  ParseCreateKeywords(compiler, command, common, {{"script", &script}, {"begin", &begin}});
  if (compiler.IsDeferred()) return;
  // The sub-stage receives its own script path where the other decors receive the compiler's
  // current file and a class command.
  EmitCreateDecor(compiler, block, std::make_unique<CSubStage>(0, 0, common.z, script, begin),
                  common);
}
