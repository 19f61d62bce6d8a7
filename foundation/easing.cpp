/*
 * Maps linear time to eased progress and runs tweens on it. The power templates and sine formulas
 * supply the curves, and one table ties each curve to a script-style name and a numeric code.
 * CTween holds a plain function pointer, turns elapsed time into a fraction of the duration and
 * passes it through that function. When a tween is serialized, the pointer travels as its table
 * code.
 */
#include "foundation/easing.h"

#include <cmath>

#include "foundation/error_dialogs.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"

namespace {

// Passed to RaiseFatalError by Set; the two line values tell a bad step given at construction from
// one given to Restart.
constexpr int kTweenFileId = 10216;
constexpr int kConstructorLine = 56;
constexpr int kRestartLine = 94;

// x^n by repeated multiplication.
template <int N>
double Power(double x) {
  double result = x;
  for (int i = 1; i < N; ++i) result *= x;
  return result;
}

template <int N>
double Accelerate(double x) {
  return Power<N>(x);
}

// Accelerate turned about the centre: for N = 2, x = 0.5 gives 1 - 0.25 = 0.75.
template <int N>
double Decelerate(double x) {
  return 1.0 - Power<N>(1.0 - x);
}

// Each half is a power curve squeezed to half size, and both give 0.5 at the middle. For N = 2,
// 0.25 gives 0.125 and 0.75 gives 0.875.
template <int N>
double AccelerateDecelerate(double x) {
  return x <= 0.5 ? Power<N>(2.0 * x) / 2.0 : 1.0 - Power<N>(2.0 * (1.0 - x)) / 2.0;
}

// Fast at the ends and flat at the middle: for N = 2, 0.25 gives 0.375 and 0.75 gives 0.625.
template <int N>
double DecelerateAccelerate(double x) {
  return x <= 0.5 ? 0.5 - Power<N>(2.0 * (0.5 - x)) / 2.0 : (Power<N>(2.0 * (x - 0.5)) + 1.0) / 2.0;
}

}  // namespace

namespace easing {

double Linear(double x) { return x; }
double AccSin(double x) { return 1.0 - std::cos(x * M_PI / 2.0); }
double Acc2(double x) { return Accelerate<2>(x); }
double Acc3(double x) { return Accelerate<3>(x); }
double Acc4(double x) { return Accelerate<4>(x); }
double Acc5(double x) { return Accelerate<5>(x); }
double DecSin(double x) { return std::sin(x * M_PI / 2.0); }
double Dec2(double x) { return Decelerate<2>(x); }
double Dec3(double x) { return Decelerate<3>(x); }
double Dec4(double x) { return Decelerate<4>(x); }
double Dec5(double x) { return Decelerate<5>(x); }
double AccSig(double x) { return 0.5 - std::cos(x * M_PI) * 0.5; }
double AccDec2(double x) { return AccelerateDecelerate<2>(x); }
double AccDec3(double x) { return AccelerateDecelerate<3>(x); }
double AccDec4(double x) { return AccelerateDecelerate<4>(x); }
double AccDec5(double x) { return AccelerateDecelerate<5>(x); }
// The sine falls again after x = 0.5, so the second half subtracts it from 1 to keep rising; both
// halves meet at 0.5.
double DecSig(double x) {
  return x <= 0.5 ? std::sin(x * M_PI) * 0.5 : 1.0 - std::sin(x * M_PI) * 0.5;
}
double DecAcc2(double x) { return DecelerateAccelerate<2>(x); }
double DecAcc3(double x) { return DecelerateAccelerate<3>(x); }
double DecAcc4(double x) { return DecelerateAccelerate<4>(x); }
double DecAcc5(double x) { return DecelerateAccelerate<5>(x); }

}  // namespace easing

namespace {

// The codes are what CTween::Serialize stores, so changing one alters how existing data loads.
// Lookups take the first match, so names, codes and functions must stay distinct.
constexpr CEasingEntry kEasings[] = {
    {"Linear", 100, easing::Linear},   {"AccSin", 200, easing::AccSin},
    {"Acc2", 201, easing::Acc2},       {"Acc3", 202, easing::Acc3},
    {"Acc4", 203, easing::Acc4},       {"Acc5", 204, easing::Acc5},
    {"DecSin", 300, easing::DecSin},   {"Dec2", 301, easing::Dec2},
    {"Dec3", 302, easing::Dec3},       {"Dec4", 303, easing::Dec4},
    {"Dec5", 304, easing::Dec5},       {"AccSig", 400, easing::AccSig},
    {"AccDec2", 401, easing::AccDec2}, {"AccDec3", 402, easing::AccDec3},
    {"AccDec4", 403, easing::AccDec4}, {"AccDec5", 404, easing::AccDec5},
    {"DecSig", 500, easing::DecSig},   {"DecAcc2", 501, easing::DecAcc2},
    {"DecAcc3", 502, easing::DecAcc3}, {"DecAcc4", 503, easing::DecAcc4},
    {"DecAcc5", 504, easing::DecAcc5},
};

}  // namespace

std::span<const CEasingEntry> EasingTable() { return kEasings; }

// The match is exact, including case; an unknown name gives null.
EaseFunction FindEasingByName(const std::string& name) {
  for (const CEasingEntry& entry : kEasings) {
    if (name == entry.name) return entry.function;
  }
  return nullptr;
}

// Null or a function outside the table gives 0, a code no entry uses, which CodeToEasing turns
// into Linear.
int EasingToCode(EaseFunction ease) {
  for (const CEasingEntry& entry : kEasings) {
    if (ease && entry.function == ease) return entry.code;
  }
  return 0;
}

EaseFunction CodeToEasing(int code) {
  for (const CEasingEntry& entry : kEasings) {
    if (entry.code == code) return entry.function;
  }
  return easing::Linear;
}

CTween::CTween(unsigned duration, EaseFunction ease, int step) {
  Set(duration, ease, step, kConstructorLine);
}

void CTween::Restart(unsigned duration, EaseFunction ease, int step) {
  Set(duration, ease, step, kRestartLine);
}

void CTween::Set(unsigned duration, EaseFunction ease, int step, int line) {
  // Tested while still signed: as unsigned, a negative step would look like a huge valid one.
  if (step < 1) {
    RaiseFatalError(kTweenFileId, line, 0, "Internal Error",
                    ShiftJisFromUtf8("内部で不正な処理を行いました"));
  }
  m_duration = duration;
  m_elapsed = 0;
  m_step = static_cast<unsigned>(step);
  m_ease = ease;
}

double CTween::GetProgress() const {
  if (!IsRunning()) return 1.0;
  double p = QuantisedElapsed() / m_duration;
  return m_ease ? m_ease(p) : p;
}

int CTween::InterpolateInt(int from, int to) const {
  // Returning the target itself makes the end value exact, whatever the ease yields at 1.
  if (!IsRunning()) return to;
  // The difference in doubles: it may not fit an int (from INT_MIN to INT_MAX).
  double d = static_cast<double>(to) - static_cast<double>(from);
  // From 100 to 200 with q = 250 of 1000, no ease gives 125; Acc2 gives 0.0625 * 100 + 100 =
  // 106.25 before rounding.
  double q = QuantisedElapsed();
  return m_ease ? RoundToInt(m_ease(q / m_duration) * d + from)
                : RoundToInt(from + d * q / m_duration);
}

// One routine both saves and loads, so the order and the 4-byte sizes of these transfers form the
// stored layout.
void CTween::Serialize(CSerialStream& stream) {
  stream.TransferBytes(&m_duration, 4);
  stream.TransferBytes(&m_elapsed, 4);
  stream.TransferBytes(&m_step, 4);
  int code = stream.IsWriting() ? EasingToCode(m_ease) : 0;
  stream.TransferBytes(&code, 4);
  // Saving must leave the tween as it was; going on would replace a null ease with Linear.
  if (stream.IsWriting()) return;
  m_ease = CodeToEasing(code);
  // Damaged data with a zero step would divide by zero when the progress is read.
  if (m_step == 0) m_step = 1;
}
