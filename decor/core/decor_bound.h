#pragma once
// How many decors a run may hold at once: every decor alive counts, in a tree, put aside for the
// next purge or held as the prototype of a compiled create line. The bound is far above any real
// game, whose screens hold hundreds of decors, and far below what would take the machine's memory
// or make each frame's walk of the tree crawl: a script that makes decors under new names without
// end meets it, and the decor that would pass it ends the run with a "Script Error" box naming the
// bound, as the bounds of script values do.

#include <cstddef>

constexpr size_t kMaxDecors = size_t(1) << 15;

// The decors alive now.
size_t GetDecorCount();
// Puts a bound in force and answers the one it replaces: tests lower it to reach its edge in a
// few steps.
size_t SetDecorBound(size_t bound);

// How deep decors may nest: a decor lies at most this many levels below the top of its tree (the
// top at level 0). Every frame's walks of the tree go down it a level at a time, so the bound
// keeps their way down short; it is far above the few levels any screen nests, and the decor
// that would lie deeper is refused with a "Script Error" box naming the bound.
constexpr size_t kMaxDecorDepth = 256;

// Puts a bound on the depth in force and answers the one it replaces: tests lower it to reach its
// edge in a few levels.
size_t SetDecorDepthBound(size_t bound);
