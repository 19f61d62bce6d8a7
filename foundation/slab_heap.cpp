/*
 * Hands out fixed-size slots cut from large slabs, with separate bookkeeping for each rounded
 * size. Allocate tries the freed slots, then the rest of the current slab, then
 * AllocateFromNextSlab. Free must get the size given to Allocate, since that alone picks the size
 * class.
 */
#include "foundation/slab_heap.h"

#include <cstdlib>
#include <new>

namespace {

// Sizes 1 to 64 give 0, 65 gives 1 and 4096 gives 63; size 0 is caught because 0 - 1 would wrap.
size_t ClassIndex(size_t size) { return size == 0 ? 0 : (size - 1) / CSlabHeap::kSlotAlign; }

}  // namespace

CSlabHeap::~CSlabHeap() {
  for (CSizeClass& sizeClass : m_classes) {
    for (char* slab : sizeClass.slabs) std::free(slab);
  }
}

void* CSlabHeap::Allocate(size_t size) {
  if (size > kMaxSlot) return ::operator new(size);
  CSizeClass& sizeClass = m_classes[ClassIndex(size)];
  ++sizeClass.live;
  if (CFreeSlot* slot = sizeClass.freeHead) {
    sizeClass.freeHead = slot->next;
    return slot;
  }
  const size_t slotBytes = (ClassIndex(size) + 1) * kSlotAlign;
  // Both pointers are null at first, leaving 0 bytes, so a fresh class goes on to a slab.
  if (sizeClass.end - sizeClass.next >= static_cast<ptrdiff_t>(slotBytes)) {
    void* slot = sizeClass.next;
    sizeClass.next += slotBytes;
    return slot;
  }
  return AllocateFromNextSlab(sizeClass, slotBytes);
}

void* CSlabHeap::AllocateFromNextSlab(CSizeClass& sizeClass, size_t slot) {
  if (sizeClass.nextSlab == sizeClass.slabs.size()) {
    void* slab = std::aligned_alloc(kSlotAlign, kSlabBytes);
    if (slab == nullptr) {
      // Allocate has already counted this slot; without the undo, live could never return to 0.
      --sizeClass.live;
      throw std::bad_alloc();
    }
    try {
      sizeClass.slabs.push_back(static_cast<char*>(slab));
    } catch (...) {
      std::free(slab);
      --sizeClass.live;
      throw;
    }
  }
  char* slab = sizeClass.slabs[sizeClass.nextSlab++];
  sizeClass.next = slab + slot;
  sizeClass.end = slab + kSlabBytes;
  return slab;
}

void CSlabHeap::Free(void* p, size_t size) {
  if (p == nullptr) return;
  if (size > kMaxSlot) {
    // The unsized form: not every compiler declares the sized one by default.
    ::operator delete(p);
    return;
  }
  CSizeClass& sizeClass = m_classes[ClassIndex(size)];
  if (--sizeClass.live == 0) {
    // Nothing of this size lives: its slabs are handed out again from the first, in order.
    sizeClass.freeHead = nullptr;
    sizeClass.next = sizeClass.end = nullptr;
    sizeClass.nextSlab = 0;
    return;
  }
  CFreeSlot* slot = static_cast<CFreeSlot*>(p);
  slot->next = sizeClass.freeHead;
  sizeClass.freeHead = slot;
}

size_t CSlabHeap::GetSlabCount() const {
  size_t count = 0;
  for (const CSizeClass& sizeClass : m_classes) count += sizeClass.slabs.size();
  return count;
}
