#pragma once
// The compile-time checks of the values the Create commands give a new decor (position, scale,
// angle, opacity and origin), each as the command that would set that value reads it: a number
// of the kinds the value allows, or one of its words. Anything else is a fatal "Sintax Error" at
// the source-file id and line of the check.

#include "decor/core/decor_kind.h"
#include "script/values/named_value.h"

class CVariant;

// The words of a decor's hit mode, as CreateX's "hit" and SetHitMode read them.
inline constexpr CNamedValue kHitModeWords[] = {
    {"None", kHitNone}, {"Rect", kHitRect}, {"Ellipse", kHitEllipse}, {"Detail", kHitDetail}};

enum class ETargetValue {
  kMoveX,  // int, float, percent, "OutLeft" "InLeft" "Center" "InRight" "OutRight" "OnLeft"
           // "OnRight" "Intact"
  kMoveY,  // int, float, percent, "OutTop" "InTop" "Middle" "InBottom" "OutBottom" "OnTop"
           // "OnBottom" "Intact"
  kZoomX,  // int, float, percent, "Intact"
  kZoomY,
  kRotate,   // int, float, percent, "Intact"
  kOpaque,   // percent, "Intact"
  kOriginX,  // int, float, percent, "Center" "Left" "Right" "Intact" "EvenCenter"
  kOriginY,  // int, float, percent, "Middle" "Top" "Bottom" "Intact" "EvenMiddle"
};

void CheckTargetValue(ETargetValue which, const CVariant& value);

// True for a value from 0 to 1, both included.
inline bool IsFraction(double value) { return value >= 0.0 && value <= 1.0; }
