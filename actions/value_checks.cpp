/*
 * Tests a value against a table with one row per target. The row says whether int and float pass,
 * which words pass and what position a refusal reports; percent passes for every target, whatever
 * its amount. CheckTargetValue returns on a match and otherwise raises the script syntax error; it
 * neither converts nor stores the value.
 */
#include "actions/value_checks.h"

#include <initializer_list>
#include <string>

#include "script/values/script_errors.h"
#include "script/values/variant.h"

namespace {

// What one value accepts: the numeric kinds, the words, and where its refusals point (a word it
// does not know, a value of another kind).
struct CTargetRule {
  ETargetValue which;
  bool numbers;  // int and float as well as percent
  std::initializer_list<const char*> words;
  int fileId;
  int wordLine;
  int kindLine;
};

// Every ETargetValue needs a row here: a target without one would match nothing in
// CheckTargetValue, and its values would pass unchecked.
const CTargetRule kRules[] = {
    {ETargetValue::kMoveX,
     true,
     {"OutLeft", "InLeft", "Center", "InRight", "OutRight", "OnLeft", "OnRight", "Intact"},
     20228,
     291,
     295},
    {ETargetValue::kMoveY,
     true,
     {"OutTop", "InTop", "Middle", "InBottom", "OutBottom", "OnTop", "OnBottom", "Intact"},
     20228,
     321,
     325},
    {ETargetValue::kZoomX, true, {"Intact"}, 20257, 129, 132},
    {ETargetValue::kZoomY, true, {"Intact"}, 20257, 146, 149},
    {ETargetValue::kRotate, true, {"Intact"}, 20242, 88, 91},
    {ETargetValue::kOpaque, false, {"Intact"}, 20235, 126, 129},
    {ETargetValue::kOriginX,
     true,
     {"Center", "Left", "Right", "Intact", "EvenCenter"},
     20206,
     52,
     56},
    {ETargetValue::kOriginY,
     true,
     {"Middle", "Top", "Bottom", "Intact", "EvenMiddle"},
     20206,
     78,
     82},
};

}  // namespace

void CheckTargetValue(ETargetValue which, const CVariant& value) {
  for (const CTargetRule& rule : kRules) {
    if (rule.which != which) continue;
    switch (value.GetKind()) {
      case kKindPercent: return;
      case kKindInt:
      case kKindFloat:
        // For kOpaque this is false, so an int 1 leaves the switch and is refused at 20235, 129.
        if (rule.numbers) return;
        break;
      case kKindString:
        for (const char* word : rule.words) {
          if (value.GetString() == word) return;
        }
        RaiseScriptSyntaxError(rule.fileId, rule.wordLine);
      default: break;
    }
    RaiseScriptSyntaxError(rule.fileId, rule.kindLine);
  }
}
