// The keyword-parameter reader of command handlers: every type code with what it accepts, what
// it stores and the lines of its refusals, as one table; the reader that matches a command's
// arguments to the handler's parameters; and the reader of unevaluated argument expressions.

#include "script/compiler/keyword_parameters.h"

#include <string>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "raster/pixel_operator.h"
#include "script/compiler/script_compiler.h"
#include "script/values/eval_context.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"

namespace {

// The lines of the reader's errors outside the table.
constexpr int kLineNoValue = 594;
constexpr int kLineUnknownName = 612;
constexpr int kLineReadFailed = 626;
constexpr int kLineExpressionName = 674;
constexpr int kLineExpressionsFailed = 690;
constexpr int kLineUnknownCode = 977;
constexpr int kLineDeferredUnknownCode = 782;
constexpr int kLineEasingName = 916;
constexpr int kLineBlendUnknown = 931;
constexpr int kLineSamplingName = 958;

// The mode from which blend-mode names are stored as named; below it three of them take their
// "5" variants.
constexpr int kBlendNamesAsWrittenMode = 500;

// What stores a checked value; the value's kind is already the one the code requires.
enum class EStore {
  kValue,      // codes 2-9: the command value's own reader stores them
  kRefused,    // code 10: nothing is accepted
  kDecorName,  // codes 11-14: a checked string
  kSoundChannel,
  kDecorList,
  kSoundList,
  kFile,      // code 15: a path resolved against the current directory
  kEasing,    // code 16
  kBlend,     // code 17
  kSampling,  // code 18
};

// One type code: the kind its argument must be (exactly, without element types; 0 for any),
// the line of a value of another kind, the line of a deferred argument's type of another kind,
// and how the value is stored.
struct CCodeRule {
  int kind;
  int valueLine;
  int deferredLine;
  EStore store;
};

constexpr int kAnyKind = 0;
constexpr int kFirstCode = kParamBool;
constexpr CCodeRule kCodeRules[] = {
    /* 2 */ {kKindBool, 794, 701, EStore::kValue},
    /* 3 */ {kKindInt, 800, 706, EStore::kValue},
    /* 4 */ {kKindFloat, 806, 711, EStore::kValue},
    /* 5 */ {kKindPercent, 812, 716, EStore::kValue},
    /* 6 */ {kKindColor, 818, 721, EStore::kValue},
    /* 7 */ {kKindString, 824, 726, EStore::kValue},
    /* 8 */ {kKindCommand, 964, 771, EStore::kValue},
    /* 9 */ {kAnyKind, 0, 0, EStore::kValue},
    /* 10 */ {kAnyKind, 973, 778, EStore::kRefused},
    /* 11 */ {kKindString, 861, 736, EStore::kDecorName},
    /* 12 */ {kKindString, 875, 746, EStore::kSoundChannel},
    /* 13 */ {kKindString, 868, 741, EStore::kDecorList},
    /* 14 */ {kKindString, 882, 751, EStore::kSoundList},
    /* 15 */ {kKindString, 831, 731, EStore::kFile},
    /* 16 */ {kKindString, 890, 756, EStore::kEasing},
    /* 17 */ {kKindString, 926, 761, EStore::kBlend},
    /* 18 */ {kKindString, 951, 766, EStore::kSampling},
};

// The rule of a code, or null outside 2-18.
const CCodeRule* FindRule(int code) {
  const int index = code - kFirstCode;
  if (index < 0 || index >= static_cast<int>(std::size(kCodeRules))) return nullptr;
  return &kCodeRules[index];
}

// Under a compiler mode below 500 three blend modes are replaced by their "5" variants.
struct CBlendReplacement {
  int from;
  int to;
};
constexpr CBlendReplacement kOldBlendModes[] = {{12, 13}, {15, 16}, {21, 22}};

// The sampling names, each with 1 when it filters: "BieLinear" (so spelt) does, "Nearest" does
// not.
constexpr CNamedValue kSamplingNames[] = {{"Nearest", 0}, {"BieLinear", 1}};

}  // namespace

void CScriptCompiler::StoreParameterValue(int code, void* out, const CVariant& value) {
  const CCodeRule* rule = FindRule(code);
  if (rule == nullptr) RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineUnknownCode);
  if (rule->store == EStore::kRefused)
    RaiseScriptSyntaxError(kCompilerArgumentsFileId, rule->valueLine);
  if (rule->kind != kAnyKind && !value.GetType().IsKind(rule->kind))
    RaiseScriptSyntaxError(kCompilerArgumentsFileId, rule->valueLine);

  auto text = [&]() -> std::string& { return *static_cast<std::string*>(out); };
  switch (rule->store) {
    case EStore::kValue: CCommandValue::ExtractParam(code, out, value); break;
    case EStore::kRefused: break;
    case EStore::kDecorName:
      ValidateDecorName(value.GetString());
      text() = value.GetString();
      break;
    case EStore::kSoundChannel:
      ValidateSoundChannel(value.GetString());
      text() = value.GetString();
      break;
    case EStore::kDecorList:
      ValidateDecorNameList(value.GetString());
      text() = value.GetString();
      break;
    case EStore::kSoundList:
      ValidateSoundChannelList(value.GetString());
      text() = value.GetString();
      break;
    case EStore::kFile:
      *static_cast<CFilePath*>(out) = CFilePath(ResolvePath(m_currentDirectory, value.GetString()));
      break;
    case EStore::kEasing: {
      const EaseFunction ease = FindEasingByName(value.GetString());
      if (ease == nullptr) RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineEasingName);
      *static_cast<EaseFunction*>(out) = ease;
      break;
    }
    case EStore::kBlend: {
      int mode = FindBlendMode(value.GetString());
      if (mode == 0) RaiseScriptInternalError(kCompilerArgumentsFileId, kLineBlendUnknown);
      if (m_mode < kBlendNamesAsWrittenMode) {
        for (const CBlendReplacement& replacement : kOldBlendModes) {
          if (mode == replacement.from) {
            mode = replacement.to;
            break;
          }
        }
      }
      *static_cast<int*>(out) = mode;
      break;
    }
    case EStore::kSampling:
      *static_cast<bool*>(out) = ParseNamedWord(kSamplingNames, value.GetString(),
                                                kCompilerArgumentsFileId, kLineSamplingName) != 0;
      break;
  }
}

void CScriptCompiler::CheckDeferredParameter(int code, const CScriptType& type) {
  const CCodeRule* rule = FindRule(code);
  if (rule == nullptr) RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineDeferredUnknownCode);
  if (rule->store == EStore::kRefused)
    RaiseScriptSyntaxError(kCompilerArgumentsFileId, rule->deferredLine);
  // Names, paths, easings, blends and samplings are checked when the call is compiled at run time.
  if (rule->kind != kAnyKind && !type.IsKind(rule->kind))
    RaiseScriptSyntaxError(kCompilerArgumentsFileId, rule->deferredLine);
}

void CScriptCompiler::ParseKeywordParameters(CCommandInterface& command,
                                             std::span<const CKeywordParameter> parameters) {
  try {
    CEvalContext context(this, this);
    for (int i = 0; i < command.GetParamCount(); ++i) {
      CCommandParamInterface& argument = *command.GetParam(i);
      const CKeywordParameter* match = nullptr;
      for (const CKeywordParameter& parameter : parameters) {
        if (argument.GetName() == parameter.GetName()) {
          match = &parameter;
          break;
        }
      }
      // A misspelt name is never ignored.
      if (match == nullptr) RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineUnknownName);
      if (!argument.IsExpression()) {
        StoreParameterValue(match->GetCode(), match->GetOut(), *argument.GetValue());
        continue;
      }
      const CExpression& expression = *argument.GetExpression();
      if (m_deferred && !expression.IsConstant()) {
        CheckDeferredParameter(match->GetCode(), expression.GetResultType());
        continue;
      }
      CVariant value;
      context.Evaluate(value, expression);
      if (value.GetKind() == kKindUnknown)
        RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineNoValue);
      StoreParameterValue(match->GetCode(), match->GetOut(), value);
    }
  } catch (const CException&) {
    RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineReadFailed);
  }
}

void CScriptCompiler::ParseKeywordExpressions(CCommandTemplate& call,
                                              std::initializer_list<CKeywordExpression> outputs) {
  try {
    for (int i = 0; i < call.GetParamCount(); ++i) {
      CCommandArgument& argument = *call.GetParam(i);
      const CKeywordExpression* match = nullptr;
      for (const CKeywordExpression& output : outputs) {
        if (argument.GetName() == output.name) {
          match = &output;
          break;
        }
      }
      if (match == nullptr) RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineExpressionName);
      *match->out = *argument.GetExpression();
    }
  } catch (const CException&) {
    RaiseScriptSyntaxError(kCompilerArgumentsFileId, kLineExpressionsFailed);
  }
}
