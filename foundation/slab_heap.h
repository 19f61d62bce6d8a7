#pragma once
// Memory for the objects of a class that a program makes and deletes in large numbers (the
// decors, through their class's operator new and operator delete). A request of up to 4 KiB is
// rounded up to a multiple of 64 bytes, and each such size takes its slots from slabs of its own
// (256 KiB each, 64-byte aligned). A freed slot is handed out again first, the last freed first.
// When the last live slot of a size is freed, that size's slabs are handed out again from the
// start and in order, so a tree made again after its whole deletion lies in memory in the order
// it is made, as it did the first time. Slabs stay with the heap for the next requests until the
// heap is destroyed. Larger requests go to the global operator new.
//
// Not safe for use from several threads: each heap serves one thread.

#include <cstddef>
#include <vector>

class CSlabHeap {
 public:
  static constexpr size_t kSlotAlign = 64;
  static constexpr size_t kMaxSlot = 4096;
  static constexpr size_t kSlabBytes = 256 * 1024;

  constexpr CSlabHeap() = default;
  CSlabHeap(const CSlabHeap&) = delete;
  CSlabHeap& operator=(const CSlabHeap&) = delete;
  ~CSlabHeap();

  // Never null; throws std::bad_alloc when no memory can be had.
  void* Allocate(size_t size);
  // Takes back what Allocate gave for the same size.
  void Free(void* p, size_t size);
  // Slabs the heap holds, used or kept.
  size_t GetSlabCount() const;

 private:
  struct CFreeSlot {
    CFreeSlot* next;
  };
  struct CSizeClass {
    CFreeSlot* freeHead = nullptr;
    // The untouched rest of the slab in use.
    char* next = nullptr;
    char* end = nullptr;
    // The slabs of this size in the order they were first used; those from nextSlab on are
    // handed out again after the size had no live slot left.
    std::vector<char*> slabs;
    size_t nextSlab = 0;
    size_t live = 0;
  };
  static constexpr size_t kClassCount = kMaxSlot / kSlotAlign;

  // A slot from the next slab of the size, kept or new.
  void* AllocateFromNextSlab(CSizeClass& sizeClass, size_t slot);

  CSizeClass m_classes[kClassCount];
};

// The memory of classes that take it from the engine's slabs: one slab heap for the main
// thread in builds with the small-object pool; in the other builds (the sanitizer's) the
// global operators, so that the sanitizer sees every object.
void* AllocateClassObject(size_t size);
void FreeClassObject(void* p, size_t size);
