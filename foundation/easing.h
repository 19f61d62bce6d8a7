#pragma once
// The easing curves and the tween that runs every timed change of the engine (moves, zooms,
// fades, colour and tempo changes, transitions, sound fades).
//
// A curve maps linear progress 0..1 to eased progress 0..1. Scripts select curves by name; save
// data stores them as numeric codes. Acc curves start slowly and end fast, Dec curves start fast
// and end slowly, AccSig and AccDec speed up then slow down, DecSig and DecAcc slow down toward
// the middle and speed up again.

#include <span>
#include <string>

#include "foundation/serial_stream.h"

using EaseFunction = double (*)(double);

namespace easing {

double Linear(double x);
double AccSin(double x);
double Acc2(double x);
double Acc3(double x);
double Acc4(double x);
double Acc5(double x);
double DecSin(double x);
double Dec2(double x);
double Dec3(double x);
double Dec4(double x);
double Dec5(double x);
double AccSig(double x);
double AccDec2(double x);
double AccDec3(double x);
double AccDec4(double x);
double AccDec5(double x);
double DecSig(double x);
double DecAcc2(double x);
double DecAcc3(double x);
double DecAcc4(double x);
double DecAcc5(double x);

}  // namespace easing

struct CEasingEntry {
  const char* name;  // the script's name of the curve
  int code;          // the code saved in save data
  EaseFunction function;
};

// The 21 curves with their names and codes.
std::span<const CEasingEntry> EasingTable();
// The curve of an exact script name, or null.
EaseFunction FindEasingByName(const std::string& name);
// The saved code of a curve; 0 for none or an unknown function.
int EasingToCode(EaseFunction ease);
// The curve of a saved code; any unknown code gives Linear.
EaseFunction CodeToEasing(int code);

// A millisecond counter from 0 to a duration, quantised to a step, with an optional curve that
// bends the progress. Finished when elapsed reaches the duration; it then stays there and every
// interpolation answers the target.
// A tween's point at one moment, read once to interpolate several values with one easing call.
class CTweenPoint {
 public:
  // The value between from and to, as CTween::InterpolateReal gives it.
  double Between(double from, double to) const {
    if (m_done) return to;
    // The linear form multiplies before it divides, as the eased one cannot.
    return m_eased ? from + m_progress * (to - from) : from + (to - from) * m_elapsed / m_duration;
  }

 private:
  friend class CTween;
  bool m_done = true;
  bool m_eased = false;
  double m_progress = 1.0;  // eased, 0..1
  double m_elapsed = 0.0;   // whole steps, in milliseconds
  double m_duration = 1.0;
};

class CTween : public CSerializable {
 public:
  CTween() = default;
  // A step below 1 is an internal error (fatal).
  CTween(unsigned duration, EaseFunction ease, int step);
  CTween(const CTween&) = default;
  CTween& operator=(const CTween&) = default;
  ~CTween() override = default;

  // As the constructor, on an existing tween.
  void Restart(unsigned duration, EaseFunction ease, int step);
  // Adds dt milliseconds, clamped to the duration. Returns 0. Inline, as GetPoint: every running
  // tween of every decor calls both each frame.
  int Advance(unsigned dt) {
    // Compared before adding, so a long pause cannot wrap the counter past the duration.
    const bool reachesEnd = m_elapsed >= m_duration || dt >= m_duration - m_elapsed;
    m_elapsed = reachesEnd ? m_duration : m_elapsed + dt;
    return 0;
  }
  bool IsRunning() const { return m_elapsed < m_duration; }
  unsigned GetRemaining() const { return IsRunning() ? m_duration - m_elapsed : 0; }
  // The eased progress 0..1; 1 when there is no time left.
  double GetProgress() const;
  // The value between from and to at the current progress.
  int InterpolateInt(int from, int to) const;
  double InterpolateReal(double from, double to) const { return GetPoint().Between(from, to); }
  // The point now, for interpolating several values at once.
  CTweenPoint GetPoint() const {
    CTweenPoint point;
    if (!IsRunning()) return point;
    point.m_done = false;
    point.m_elapsed = QuantisedElapsed();
    point.m_duration = m_duration;
    point.m_eased = m_ease != nullptr;
    if (m_ease) point.m_progress = m_ease(point.m_elapsed / m_duration);
    return point;
  }
  // 16 bytes: duration, elapsed, step, curve code (each 32-bit little-endian).
  void Serialize(CSerialStream& stream) override;

  unsigned GetDuration() const { return m_duration; }
  unsigned GetElapsed() const { return m_elapsed; }
  unsigned GetStep() const { return m_step; }
  EaseFunction GetEase() const { return m_ease; }

 private:
  // The elapsed time rounded down to whole steps, in milliseconds.
  double QuantisedElapsed() const {
    // A step of 1, the usual one, quantises nothing: no division.
    if (m_step == 1) return static_cast<double>(m_elapsed);
    return static_cast<double>(m_elapsed - m_elapsed % m_step);
  }
  void Set(unsigned duration, EaseFunction ease, int step, int line);

  unsigned m_duration = 0;
  unsigned m_elapsed = 0;
  unsigned m_step = 1;
  EaseFunction m_ease = nullptr;
};
