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
