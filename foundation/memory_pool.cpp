#include "foundation/memory_pool.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <thread>

#include "foundation/slab_heap.h"

uint64_t CSmallObjectPool::PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return uint64_t(pages) * uint64_t(pageSize);
}

namespace {
// One per thread; its address tells the pool's owner from the other threads.
thread_local char t_threadMark;
}  // namespace

CSmallObjectPool::~CSmallObjectPool() {
  if (char* block = m_block.load()) munmap(block, kBlockSize);
}

void CSmallObjectPool::Lock() const {
  while (m_lock.test_and_set(std::memory_order_acquire)) {
    while (m_lock.test(std::memory_order_relaxed)) std::this_thread::yield();
  }
}

void CSmallObjectPool::Unlock() const { m_lock.clear(std::memory_order_release); }

bool CSmallObjectPool::IsOwnerThread() const {
  return m_owner.load(std::memory_order_relaxed) == &t_threadMark;
}

bool CSmallObjectPool::Create() {
  // Anonymous memory: no page is touched (or even backed) until a node in it is used.
  void* block = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) return false;
  m_usedNodes = 0;
  m_sharedHead = nullptr;
  if (m_owner.load(std::memory_order_relaxed) == nullptr)
    m_owner.store(&t_threadMark, std::memory_order_relaxed);
  m_block.store(static_cast<char*>(block), std::memory_order_release);
  return true;
}

bool CSmallObjectPool::RefillOwner() {
  if (m_sharedHead != nullptr) {
    m_ownerHead = m_sharedHead;
    m_sharedHead = nullptr;
    return true;
  }
  const size_t count = std::min(kOwnerChunk, kUsableNodes - m_usedNodes);
  if (count == 0) return false;
  m_ownerNext = m_block.load(std::memory_order_relaxed) + m_usedNodes * kNodeSize;
  m_ownerEnd = m_ownerNext + count * kNodeSize;
  m_usedNodes += count;
  return true;
}

void CSmallObjectPool::ReleaseIfEmpty() {
  if (m_ownerLive.load(std::memory_order_relaxed) + m_sharedLive.load(std::memory_order_relaxed) !=
      0)
    return;
  munmap(m_block.load(std::memory_order_relaxed), kBlockSize);
  m_block.store(nullptr, std::memory_order_relaxed);
  m_ownerHead = m_sharedHead = nullptr;
  m_ownerNext = m_ownerEnd = nullptr;
  m_usedNodes = 0;
}

void* CSmallObjectPool::Allocate(size_t size) {
  // A large request is declined at once; only the very first request, of any size, makes the
  // block.
  if (size > kMaxRequest && m_block.load(std::memory_order_relaxed) != nullptr) return nullptr;
  const bool owner = IsOwnerThread();
  if (owner && size <= kMaxRequest) {
    // The owner's own lists need no lock: no other thread reads or writes them.
    void* node = m_ownerHead;
    if (node != nullptr) {
      m_ownerHead = m_ownerHead->next;
      // Freed nodes lie scattered, so reading the next one's link is a cache miss: fetching it
      // now lets the miss overlap the caller's work until the next request.
      __builtin_prefetch(m_ownerHead, 1);
    } else if (m_ownerNext != m_ownerEnd) {
      node = m_ownerNext;
      m_ownerNext += kNodeSize;
    }
    if (node != nullptr) {
      m_ownerLive.store(m_ownerLive.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
      return node;
    }
  }
  Lock();
  if (m_block.load(std::memory_order_relaxed) == nullptr) {
    if (!m_allowed) {
      Unlock();
      return nullptr;
    }
    if (!m_tested) {
      m_tested = true;
      if (m_probe() < kMinimumPhysicalMemory) m_allowed = false;
    }
    // A block that cannot be had is not tried again: every later request goes to the heap.
    if (!m_allowed || !Create()) {
      m_allowed = false;
      Unlock();
      return nullptr;
    }
  }
  if (size > kMaxRequest) {
    Unlock();
    return nullptr;
  }
  // The thread that made the first block may be this one.
  if (owner || IsOwnerThread()) {
    const bool refilled = RefillOwner();
    Unlock();
    return refilled ? Allocate(size) : nullptr;
  }
  void* node = m_sharedHead;
  if (node != nullptr) {
    m_sharedHead = m_sharedHead->next;
  } else if (m_usedNodes < kUsableNodes) {
    node = m_block.load(std::memory_order_relaxed) + m_usedNodes * kNodeSize;
    ++m_usedNodes;
  }
  if (node != nullptr)
    m_sharedLive.store(m_sharedLive.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  Unlock();
  return node;
}

bool CSmallObjectPool::Free(void* p) {
  char* bytes = static_cast<char*>(p);
  CNode* node = static_cast<CNode*>(p);
  if (IsOwnerThread()) {
    // Only the owner gives the block back, so it stays in place while the owner looks at it.
    char* block = m_block.load(std::memory_order_acquire);
    if (block == nullptr || bytes < block || bytes >= block + kBlockSize) return false;
    node->next = m_ownerHead;
    m_ownerHead = node;
    const int64_t live = m_ownerLive.load(std::memory_order_relaxed) - 1;
    m_ownerLive.store(live, std::memory_order_relaxed);
    if (live + m_sharedLive.load(std::memory_order_relaxed) == 0) {
      Lock();
      ReleaseIfEmpty();
      Unlock();
    }
    return true;
  }
  Lock();
  char* block = m_block.load(std::memory_order_relaxed);
  if (block == nullptr || bytes < block || bytes >= block + kBlockSize) {
    Unlock();
    return false;
  }
  node->next = m_sharedHead;
  m_sharedHead = node;
  m_sharedLive.store(m_sharedLive.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
  Unlock();
  return true;
}

bool CSmallObjectPool::IsActive() const {
  Lock();
  const bool active = m_block.load(std::memory_order_relaxed) != nullptr;
  Unlock();
  return active;
}

size_t CSmallObjectPool::GetLiveCount() const {
  Lock();
  const int64_t count =
      m_ownerLive.load(std::memory_order_relaxed) + m_sharedLive.load(std::memory_order_relaxed);
  Unlock();
  return static_cast<size_t>(count);
}

namespace {
// Constant-initialised, so it works for allocations made before any dynamic initialiser runs;
// never destroyed, so it outlives every static object that frees memory at exit.
constinit union GlobalPool {
  constexpr GlobalPool() : pool() {}
  ~GlobalPool() {}
  CSmallObjectPool pool;
} g_globalPool;
}  // namespace

CSmallObjectPool& GetGlobalSmallObjectPool() { return g_globalPool.pool; }

SHeapPolicy ChooseHeapPolicy(uint64_t physicalMemory) {
  constexpr uint64_t kKeepAtMost = 256ull << 20;
  constexpr size_t kMapAbove = 32u << 20;
  if (physicalMemory < CSmallObjectPool::kMinimumPhysicalMemory) return {};
  return {static_cast<size_t>(std::min(kKeepAtMost, physicalMemory / 8)), kMapAbove};
}

#ifdef VELMORA_SMALL_OBJECT_POOL

namespace {

// Never destroyed, as the pool: decors that static objects own are deleted at exit.
constinit union ClassObjectHeap {
  constexpr ClassObjectHeap() : heap() {}
  ~ClassObjectHeap() {}
  CSlabHeap heap;
} g_classObjects;

}  // namespace

void* AllocateClassObject(size_t size) { return g_classObjects.heap.Allocate(size); }
void FreeClassObject(void* p, size_t size) { g_classObjects.heap.Free(p, size); }

namespace {

void* AllocateOrNull(size_t size) noexcept {
  if (void* node = g_globalPool.pool.Allocate(size)) return node;
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(size_t size) {
  void* p = AllocateOrNull(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void Release(void* p) noexcept {
  if (p != nullptr && !g_globalPool.pool.Free(p)) std::free(p);
}

// Runs before the static objects of every library are made (their priority is the default).
[[gnu::constructor(101)]] void SetHeapPolicy() {
  const SHeapPolicy policy = ChooseHeapPolicy(CSmallObjectPool::PhysicalMemoryBytes());
  if (policy.keepFreedBytes == 0) return;
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(policy.keepFreedBytes));
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(policy.mapAboveBytes));
}

}  // namespace

void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

#else

void* AllocateClassObject(size_t size) { return ::operator new(size); }
void FreeClassObject(void* p, size_t) { ::operator delete(p); }

#endif
