#pragma once
// How much a run's decors may hold, and how deep they may nest. Each bound is far above any real
// game and far below what would take the machine's memory or make a frame crawl; the decor that
// would pass one ends the run with a "Script Error" box naming the bound, as the bounds of script
// values do.
//
// The bytes: what decors hold on the heap counts against one total, charged where the memory is
// taken and given back where it is freed: the decor objects themselves, their texts and the
// records their texts are laid out in, and the pictures they draw into. A script that makes
// decors holding long texts or large pictures meets it long before the count.
//
// The count: every decor alive counts, in a tree, put aside for the next purge or held as the
// prototype of a compiled create line. Real screens hold hundreds of decors; the count only keeps
// each frame's walk of the tree from crawling.

#include <cstddef>
#include <memory>
#include <string>

#include "foundation/byte_account.h"

class CSurface;

constexpr size_t kMaxDecors = size_t(1) << 18;
constexpr size_t kMaxDecorBytes = size_t(512) << 20;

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

// The account of the bytes all decors hold (its bound kMaxDecorBytes unless a test lowered it).
CByteAccount& DecorBytes();

// A picture a decor holds, its pixels charged to DecorBytes as they are allocated.
std::unique_ptr<CSurface> MakeDecorPicture();

// The heap bytes a string's characters take: none while they fit inside the string itself.
inline size_t StringHeapBytes(const std::string& text) {
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

// The element storage of a container that a decor holds, charged to DecorBytes.
template <class T>
using CDecorAllocator = CAccountAllocator<T, &DecorBytes>;

// A base that charges each object of the class made with new to DecorBytes: the records a decor
// holds many of. The size given back is the object's own, so the class's destructor must be
// virtual when it is deleted through a base.
class CDecorObjectBytes {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* object, size_t size);
};
