#pragma once
// The small-object pool behind the global operator new and operator delete: requests of at most
// 60 bytes take a 64-byte node of one 16 MiB block, everything else goes to the C heap. The block
// is made on the first allocation (on machines with at least 128 MiB of physical memory) and given
// back when its last node is freed. The pool is safe to use from several threads.
//
// The block is reserved address space: its pages are first touched when their nodes are handed
// out. The thread that made the first block (the main thread, for the global pool) is the
// pool's owner: it allocates from and frees to lists of its own without a lock. Other threads
// share a locked list; a node may be freed on any thread. Another thread is declined when the
// only free nodes lie in the owner's list, and only the owner's frees give the block back (a
// block that another thread's free empties stays until the owner's frees empty it again).
//
// The replacement operators exist only in builds configured with VELMORA_SMALL_OBJECT_POOL; the
// sanitizer build leaves every allocation to the C heap so the sanitizer sees it.
//
// The same builds set the C heap's policy once, before any static object is made
// (ChooseHeapPolicy). By default the heap gives freed memory at its top back to the system once
// more than 128 KiB (a limit that rises to at most 64 MiB) lie free there, so a scene that frees
// many decors and the next one that makes as many again fault every page in anew; the policy
// keeps up to 256 MiB (at most an eighth of physical memory) of freed memory for the next
// requests. Setting it turns off the heap's own sliding limit for serving large requests from
// fresh mappings, so that limit is fixed at its ceiling, 32 MiB: large vectors and buffers are
// served from, and freed back into, the kept heap. A run's peak stays as it was: the memory kept
// is memory the process already had.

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

  // Reserves the block; false (and the pool stays without one) when it cannot. Under the lock.
  bool Create();
  // The owner's refill from the shared list or the untouched rest of the block, making the block
  // first when there is none; false when nothing is left. Under the lock.
  bool RefillOwner();
  // Gives the block back when no node is live. Under the lock, on the owner's thread.
  void ReleaseIfEmpty();
  bool IsOwnerThread() const;
  void Lock() const;
  void Unlock() const;

  // Nodes the owner takes from the untouched rest of the block at a time.
  static constexpr size_t kOwnerChunk = 256;
  // Nodes that may be handed out at once: the last node is never handed out.
  static constexpr size_t kUsableNodes = kNodeCount - 1;

  MemoryProbe m_probe;
  std::atomic<char*> m_block{nullptr};
  // The thread that made the first block, by the address of its thread mark.
  std::atomic<const void*> m_owner{nullptr};
  // The owner's free list and its run of never-used nodes [m_ownerNext, m_ownerEnd); only the
  // owner's thread touches them.
  CNode* m_ownerHead = nullptr;
  char* m_ownerNext = nullptr;
  char* m_ownerEnd = nullptr;
  // Nodes the owner handed out minus nodes it took back; written by the owner only.
  std::atomic<int64_t> m_ownerLive{0};
  // Under the lock: the other threads' free list, how many nodes of the block were ever handed
  // out, and nodes other threads handed out minus nodes they took back.
  CNode* m_sharedHead = nullptr;
  size_t m_usedNodes = 0;
  std::atomic<int64_t> m_sharedLive{0};
  bool m_allowed = true;
  bool m_tested = false;
  mutable std::atomic_flag m_lock;
};

// The pool behind the global operators (also present, unused, in builds without them).
CSmallObjectPool& GetGlobalSmallObjectPool();

// The C heap's limits, for the heap's M_TRIM_THRESHOLD and M_MMAP_THRESHOLD; zero leaves the
// heap's default.
struct SHeapPolicy {
  size_t keepFreedBytes = 0;
  size_t mapAboveBytes = 0;
};
// The policy for a machine of this much physical memory: none below 128 MiB (as the pool).
SHeapPolicy ChooseHeapPolicy(uint64_t physicalMemory);
