// The outlines whose edge repeats a profile: spikes ("Prickle", "Plosive", "Spine"), saw teeth
// ("Saw"), petals and scallops ("Flower", "Holly") and a sine wave ("Ripple"), on the box's
// ellipse or along the sides of a rectangle. Only "RippleEllipse" draws a random number.
//
// An ellipse profile gives each point i of n, at the angle 2 pi i / n, its radius rho in units
// of the diagonal D: rho = D is the box's ellipse. A rectangle profile gives each position i of
// a side its displacement b out of the rectangle; the corner positions are left out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "foundation/sjis_string.h"
#include "text/balloon/balloon_inset_box.h"
#include "text/balloon/balloon_outline.h"

namespace {

// "Amplitude" is held to +-2048: the wave then stays within 16384 units of the doubled space,
// beyond any balloon, so that sums stay within int and the polygon builds quickly.
int ReadRippleAmplitude(const CCommandValue& shape) {
  constexpr int kLimit = 2048;
  int amplitude = 1;
  shape.ReadParams({{"Amplitude", &amplitude}});
  return std::clamp(amplitude, -kLimit, kLimit);
}

// n points on the box's ellipse, point i at profile(i) / diagonal times the ellipse's radius.
template <class Profile>
std::vector<CIntPoint> ProfiledEllipse(int left, int top, int width, int height, int diagonal,
                                       int n, Profile profile) {
  const int rx = width / 2;
  const int ry = height / 2;
  const int cx = left + rx;
  const int cy = top + ry;
  std::vector<CIntPoint> points;
  points.reserve(static_cast<size_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * kBalloonPi * i / n;
    const double rho = profile(i);
    points.push_back({TruncToIntSaturated(cx + rx * rho * std::cos(angle) / diagonal),
                      TruncToIntSaturated(cy + ry * rho * std::sin(angle) / diagonal)});
  }
  return points;
}

// The sides of the box's rectangle inset by `inset`, clockwise from the top-left: positions 1 ..
// across - 1 on the top and the bottom, 1 .. down - 1 on the right and the left (the position
// restarts on every side), each pushed out of the rectangle by profile(i). With rounded corners,
// a quarter circle of seven points about each inner corner follows the side that leads into it.
template <class Profile>
std::vector<CIntPoint> ProfiledRect(int left, int top, int width, int height, int inset, int across,
                                    int down, Profile profile, bool roundedCorners = false) {
  const CInsetBox inner(left, top, width, height, inset);
  std::vector<CIntPoint> points;
  const auto corner = [&](int cornerX, int cornerY, double start) {
    if (!roundedCorners) return;
    for (int i = 1; i <= 7; ++i) {
      const double angle = start - i * kBalloonPi / 16;
      points.push_back({TruncToIntSaturated(24 * std::cos(angle) + cornerX),
                        TruncToIntSaturated(cornerY - 24 * std::sin(angle))});
    }
  };
  for (int i = 1; i < across; ++i) {
    points.push_back({static_cast<int>(inner.left + i * inner.spanX / across),
                      TruncToIntSaturated(inner.top - profile(i))});
  }
  corner(inner.right, inner.top, kBalloonPi / 2);
  for (int i = 1; i < down; ++i) {
    points.push_back({TruncToIntSaturated(inner.right + profile(i)),
                      static_cast<int>(inner.top + i * inner.spanY / down)});
  }
  corner(inner.right, inner.bottom, 0);
  for (int i = 1; i < across; ++i) {
    points.push_back({static_cast<int>(inner.right - i * inner.spanX / across),
                      TruncToIntSaturated(inner.bottom + profile(i))});
  }
  corner(inner.left, inner.bottom, 3 * kBalloonPi / 2);
  for (int i = 1; i < down; ++i) {
    points.push_back({TruncToIntSaturated(inner.left - profile(i)),
                      static_cast<int>(inner.bottom - i * inner.spanY / down)});
  }
  corner(inner.left, inner.top, kBalloonPi);
  return points;
}

// The phase that turns a profile of f periods with the tail angle (degrees), plus a quarter
// turn or not; a negative phase is brought into 0 .. pi.
double TailPhase(int tailAngle, int f, double offset) {
  double phase = static_cast<double>(tailAngle) * f * kBalloonPi / 180 + offset;
  if (phase < 0) phase = std::fmod(phase, kBalloonPi) + kBalloonPi;
  return phase;
}

}  // namespace

void CBalloonOutline::BuildPrickleEllipse(int left, int top, int width, int height, int) {
  const int diagonal = TruncatedBoxDiagonal(width, height);
  const int f = RoundDownToEven(diagonal / 32);
  const int n = 32 * f + 1;
  // Arcs of even q dip from the ellipse 64 units in and back; arcs of odd q stay 48 to 64 in,
  // so the radius jumps by 48 where arcs meet.
  const auto points = ProfiledEllipse(left, top, width, height, diagonal, n, [&](int i) {
    const double alpha = std::fmod(2.0 * f * kBalloonPi * i / n, kBalloonPi);
    const std::int64_t q = std::int64_t{2} * f * i / n;
    const double s = q % 2 == 0 ? 64 * std::sin(alpha) : 16 * std::sin(alpha) + 48;
    return diagonal - s;
  });
  SetOutlineAndTail(points, 1);
}

// Drawn without a tail.
void CBalloonOutline::BuildPlosiveEllipse(int left, int top, int width, int height, int) {
  const int diagonal = TruncatedBoxDiagonal(width, height);
  const int f = RoundDownToEven(diagonal / 16);
  const int n = 16 * f;
  const auto points = ProfiledEllipse(left, top, width, height, diagonal, n, [&](int i) {
    const double u = static_cast<double>(f) * i / n;
    const double m = std::fmod(u, 1.0);
    const auto k = static_cast<std::int64_t>(u + 0.5);
    const double s =
        k % 2 == 0 ? 128 * std::sin(m * kBalloonPi) : 48 * std::sin(m * kBalloonPi) + 80;
    return diagonal - s + 48;
  });
  SetOutlineAndTail(points, 0);
}

void CBalloonOutline::BuildPlosiveRect(int left, int top, int width, int height, int) {
  const auto profile = [](int i) {
    const double alpha = std::fmod(i * kBalloonPi / 16 + kBalloonPi / 2, kBalloonPi);
    const int a = (i / 16) % 2 == 1 ? 24 : 12;
    return (std::sin(alpha + kBalloonPi) + 1) * a;
  };
  const auto points =
      ProfiledRect(left, top, width, height, 24, 16 * (RoundDownToEven(width / 32) + 1),
                   16 * (RoundDownToEven(height / 32) + 1), profile);
  SetOutlineAndTail(points, 2);
}

// The deepest point of a valley lies in the tail's direction, so the spikes turn with the tail.
void CBalloonOutline::BuildSpineEllipse(int left, int top, int width, int height, int) {
  const int diagonal = TruncatedBoxDiagonal(width, height);
  const int f = diagonal / 32;
  const double phase = TailPhase(m_tailAngle, f, kBalloonPi / 2);
  const auto points = ProfiledEllipse(left, top, width, height, diagonal, diagonal, [&](int i) {
    const double alpha = std::fmod(2.0 * f * kBalloonPi * i / diagonal + phase, kBalloonPi);
    return diagonal + 64 * std::sin(alpha + kBalloonPi);
  });
  SetOutlineAndTail(points, 1);
}

void CBalloonOutline::BuildSpineRect(int left, int top, int width, int height, int) {
  const auto profile = [](int i) {
    return (1 - std::sin(std::fmod(i * kBalloonPi / 8, kBalloonPi))) * 16;
  };
  const auto points = ProfiledRect(left, top, width, height, 16, 8 * RoundDownToEven(width / 32),
                                   8 * RoundDownToEven(height / 32), profile);
  SetOutlineAndTail(points, 2);
}

// The middle of a tooth lies in the tail's direction; drawn without a tail.
void CBalloonOutline::BuildSawEllipse(int left, int top, int width, int height, int) {
  const int diagonal = TruncatedBoxDiagonal(width, height);
  const int f = RoundDownToEven(diagonal / 32);
  const double phase = TailPhase(m_tailAngle, f, kBalloonPi / 2);
  const auto points = ProfiledEllipse(left, top, width, height, diagonal, diagonal, [&](int i) {
    const double alpha = std::fmod(2.0 * f * kBalloonPi * i / diagonal + phase, kBalloonPi);
    return diagonal + 32 * std::cos(alpha);
  });
  SetOutlineAndTail(points, 0);
}

void CBalloonOutline::BuildSawRect(int left, int top, int width, int height, int) {
  const auto profile = [](int i) {
    return (1 - std::sin(std::fmod(i * kBalloonPi / 16, kBalloonPi / 2))) * 16;
  };
  const auto points = ProfiledRect(left, top, width, height, 16, 8 * RoundDownToEven(width / 32),
                                   8 * RoundDownToEven(height / 32), profile);
  SetOutlineAndTail(points, 2);
}

// A notch between petals lies in the tail's direction.
void CBalloonOutline::BuildFlowerEllipse(int left, int top, int width, int height, int) {
  const int diagonal = TruncatedBoxDiagonal(width, height);
  const int f = diagonal / 64;
  const double phase = TailPhase(m_tailAngle, f, 0);
  const auto points = ProfiledEllipse(left, top, width, height, diagonal, diagonal, [&](int i) {
    const double angle = 2.0 * kBalloonPi * i / diagonal;
    const double alpha = std::fmod(f * angle + phase, kBalloonPi);
    return diagonal - 32 + 32 * std::sin(alpha);
  });
  SetOutlineAndTail(points, 1);
}

// The corners are rounded even where a side has no points.
void CBalloonOutline::BuildFlowerRect(int left, int top, int width, int height, int) {
  const auto profile = [](int i) {
    return 24 * std::sin(std::fmod(i * kBalloonPi / 16 + kBalloonPi / 2, kBalloonPi));
  };
  const auto points = ProfiledRect(left, top, width, height, 24, 16 * (width / 64),
                                   16 * (height / 64), profile, true);
  SetOutlineAndTail(points, 2);
}

// Scallops whose two halves differ in depth (32 and 64): the depth changes at the deepest
// points.
void CBalloonOutline::BuildHollyEllipse(int left, int top, int width, int height, int) {
  const int diagonal = TruncatedBoxDiagonal(width, height);
  const int f = RoundDownToEven(diagonal / 32);
  const int n = 32 * f + 1;
  const auto points = ProfiledEllipse(left, top, width, height, diagonal, n, [&](int i) {
    const double alpha = std::fmod(2.0 * f * kBalloonPi * i / n + kBalloonPi / 2, kBalloonPi);
    const int a = (std::int64_t{2} * f * i / n) % 2 == 1 ? 64 : 32;
    return diagonal + a * std::sin(alpha + kBalloonPi);
  });
  SetOutlineAndTail(points, 1);
}

// No inset, and the profile is never positive: the scallops bite into the box.
void CBalloonOutline::BuildHollyRect(int left, int top, int width, int height, int) {
  const auto profile = [](int i) {
    const double alpha = std::fmod(i * kBalloonPi / 17 + kBalloonPi / 2, kBalloonPi);
    const int a = (i / 17) % 2 == 1 ? 24 : 12;
    return std::sin(alpha + kBalloonPi) * a;
  };
  const auto points =
      ProfiledRect(left, top, width, height, 0, 17 * (RoundDownToEven(width / 32) + 1),
                   17 * (RoundDownToEven(height / 32) + 1), profile);
  SetOutlineAndTail(points, 2);
}

// One draw shifts the wave along the outline.
void CBalloonOutline::BuildRippleEllipse(int left, int top, int width, int height, int) {
  const int reach = 8 * ReadRippleAmplitude(m_shape);
  const int diagonal = TruncatedBoxDiagonal(width, height);
  const int waves = 2 * (diagonal / 32);
  const auto shift = static_cast<std::uint32_t>(m_random.Next());
  const auto points = ProfiledEllipse(left, top, width, height, diagonal, diagonal, [&](int i) {
    // The position wraps around as a 32-bit integer.
    const auto position = static_cast<std::int32_t>(shift + static_cast<std::uint32_t>(i));
    return diagonal +
           reach * std::sin(static_cast<double>(position) * waves * kBalloonPi / diagonal);
  });
  SetOutlineAndNearestTail(points, left, top, width, height);
}

// The wave bites into the rectangle.
void CBalloonOutline::BuildRippleRect(int left, int top, int width, int height, int) {
  const int reach = 2 * ReadRippleAmplitude(m_shape);
  const auto profile = [&](int i) { return -(std::sin(i * kBalloonPi / 4) * reach); };
  const auto points =
      ProfiledRect(left, top, width, height, reach, 8 * (width / 64), 8 * (height / 64), profile);
  SetOutlineAndNearestTail(points, left, top, width, height);
}
