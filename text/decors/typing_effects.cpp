/*
 * Works out how far an element is scaled, shifted and faded at a given time after its start and
 * composes that into the caller's transform. The progress p reaches 1 after speed milliseconds; a
 * case of the switch changes just the factors it needs, and the code after it builds one matrix
 * from them about the middle of the box.
 */
#include "text/decors/typing_effects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "foundation/math2d.h"
#include "foundation/random.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kEffectBang = 3;

// The next two 31-bit outputs of a fresh generator with the seed.
void TwoRandoms(unsigned seed, unsigned& r1, unsigned& r2) {
  // The generator is made anew for each call, so the offsets depend on the seed alone: the same
  // seed repeats them, and movement needs a changing one.
  CRandomMT random(seed);
  r1 = static_cast<unsigned>(random.Next()) >> 1;
  r2 = static_cast<unsigned>(random.Next()) >> 1;
}

}  // namespace

int TypingEffectDuration(int effect, unsigned speed) {
  if (speed == 0) return 0;
  // A speed near the int limit lasts as long as an int can say.
  const int64_t duration =
      int64_t{static_cast<int>(speed)} + (effect == kEffectBang ? kBangShakeMs : 0);
  return static_cast<int>(std::min<int64_t>(duration, INT_MAX));
}

int ApplyTypingEffectTo(int effect, unsigned speed, int time, const CTypingEffectSeeds& seeds,
                        CTransform2D& transform, const CIntRect& box, int size, int fileId,
                        int line) {
  if (speed == 0) return 0;
  const long long elapsed = time;
  const long long span = TypingEffectDuration(effect, speed);
  // An effect that is over leaves the transform untouched and returns before the switch, so an
  // unknown code is reported only while its time runs.
  if (elapsed >= span) return 0;
  // Held at 1 for the shake of code 3, whose span outlasts its speed: speed 200 at time 300 gives
  // p = 1 and a rest of 450 - 300 = 150.
  const double p = std::min(1.0, static_cast<double>(time) / static_cast<double>(speed));
  constexpr double kPi = std::numbers::pi;
  double opacity = 1.0, sx = 1.0, sy = 1.0, dx = 0.0, dy = 0.0;
  switch (effect) {
    case 1: break;
    case 2: {
      const double c = std::cos(p * kPi / 2);
      opacity = 1 - c;
      sx = sy = 2 * c + 1;
      break;
    }
    case kEffectBang:
      sx = sy = 2 - p * p;
      if (elapsed >= speed) {
        unsigned r1, r2;
        TwoRandoms(seeds.bang, r1, r2);
        // The remainder is 0 to 4, so each offset is a whole number from -2 to 2.
        dx = -(static_cast<int>(r1 % 5) - 2);
        dy = -(static_cast<int>(r2 % 5) - 2);
      }
      break;
    case 4: dy = std::trunc(-8 * std::sin(p * kPi)); break;
    case 5: opacity = 1 - std::cos(p * kPi / 2); break;
    case 6: sx = std::sin(p * kPi / 2); break;
    case 7: sx = sy = std::sin(p * 2 * kPi) + 1; break;
    case 8: sx = sy = 0.5 * std::sin(p * 2 * kPi) + 1; break;
    case 9: {
      opacity = p;
      unsigned r1, r2;
      TwoRandoms(seeds.scatter, r1, r2);
      // The range narrows with p: at p = 0, m is 33 and k is 16, for offsets of -16 to 16; at p =
      // 0.5 they are 17 and 8, for -8 to 8.
      const unsigned m = 1 + static_cast<unsigned>(std::trunc(32 * (1 - p)));
      const int k = static_cast<int>(std::trunc(16 * (1 - p)));
      dx = static_cast<int>(r1 % m) - k;
      dy = static_cast<int>(r2 % m) - k;
      break;
    }
    case 10:
      opacity = std::sin(p * kPi / 2);
      dy = std::trunc(std::cos(p * kPi / 2) * box.Height());
      break;
    case 11: dy = std::trunc(-3 * std::sin(p * 2 * kPi)); break;
    case 12:
      if (p < 1) {
        const double s = std::sin(p * kPi);
        dx = size * s * 0.2;
        sx = 1.2 * s + 1;
      }
      break;
    case 13: {
      const double s = std::sin(p * kPi);
      const double d = size * s * 0.25;
      dx = d;
      dy = -d;
      sx = sy = 0.3 * s + 1;
      break;
    }
    default: RaiseScriptInternalError(fileId, line);
  }
  // (x, y) of the box goes to (sx (x + dx - hw) + hw, sy (y + dy - hh) + hh).
  const int halfWidth = box.Width() / 2;
  const int halfHeight = box.Height() / 2;
  CTransform2D cell;
  cell.matrix.m00 = sx;
  cell.matrix.m11 = sy;
  // With sx = 2, dx = 0 and a half width of 10 this is -10: x = 0 goes to -10, x = 20 to 30, and
  // the middle at 10 stays.
  cell.matrix.m20 = sx * (dx - halfWidth) + halfWidth;
  cell.matrix.m21 = sy * (dy - halfHeight) + halfHeight;
  cell.translationOnly = sx == 1.0 && sy == 1.0;
  cell.alpha = opacity;
  transform.Compose(cell);
  const long long rest = span - elapsed;
  return rest > 0 ? static_cast<int>(rest) : 0;
}
