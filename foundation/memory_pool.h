#pragma once
// The small-object pool behind the global operator new and operator delete: requests of at most
// 60 bytes take a 64-byte node of one 16 MiB block, everything else goes to the C heap. The block
// is made on the first allocation (on machines with at least 128 MiB of physical memory) and given
// back when its last node is freed. The pool is safe to use from several threads.
//
// The replacement operators exist only in builds configured with VELMORA_SMALL_OBJECT_POOL; the
// sanitizer build leaves every allocation to the C heap so the sanitizer sees it.

#include <atomic>
#include <cstddef>
#include <cstdint>

class CSmallObjectPool {
 public:
  static constexpr size_t kNodeSize = 64;
  static constexpr size_t kMaxRequest = 60;
  static constexpr size_t kBlockSize = 0x1000000;
  static constexpr size_t kNodeCount = kBlockSize / kNodeSize;
  static constexpr uint64_t kMinimumPhysicalMemory = 0x8000000;

  // Answers the machine's physical memory in bytes; asked once, on the first allocation.
  using MemoryProbe = uint64_t (*)();
  static uint64_t PhysicalMemoryBytes();

  constexpr explicit CSmallObjectPool(MemoryProbe probe = &PhysicalMemoryBytes) : m_probe(probe) {}
  CSmallObjectPool(const CSmallObjectPool&) = delete;
  CSmallObjectPool& operator=(const CSmallObjectPool&) = delete;
  ~CSmallObjectPool();

  // A node for a request of at most 60 bytes, or null when the pool declines (too large, no
  // block, or every node but the last one handed out).
  void* Allocate(size_t size);
  // Takes back a node; false when p is not one of this pool's nodes.
  bool Free(void* p);

  bool IsActive() const;
  size_t GetLiveCount() const;

 private:
  struct CNode {
    CNode* next;
  };

  // Allocates and links the block; false (and the pool stays without one) when it cannot.
  bool Create();
  void Lock() const;
  void Unlock() const;

  MemoryProbe m_probe;
  char* m_block = nullptr;
  CNode* m_head = nullptr;
  size_t m_liveCount = 0;
  bool m_allowed = true;
  bool m_tested = false;
  mutable std::atomic_flag m_lock;
};

// The pool behind the global operators (also present, unused, in builds without them).
CSmallObjectPool& GetGlobalSmallObjectPool();
