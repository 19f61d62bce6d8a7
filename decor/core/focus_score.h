#pragma once
// The measure by which an arrow key chooses the next control to focus.

#include <cstdint>
#include <optional>

// How near a control at (dx, dy) from the focused one (pixels, y down) lies for an arrow in the
// direction angle (degrees, 0 right, 90 up): half the distance and the degrees off the
// direction, each squared, the sum truncated to 32 bits unsigned; nothing when it lies 90
// degrees or more off. Lower is nearer.
std::optional<uint32_t> FocusDirectionScore(double dx, double dy, double angle);
