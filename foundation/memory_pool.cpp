#include "foundation/memory_pool.h"

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <thread>

uint64_t CSmallObjectPool::PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return uint64_t(pages) * uint64_t(pageSize);
}

CSmallObjectPool::~CSmallObjectPool() { std::free(m_block); }

void CSmallObjectPool::Lock() const {
  while (m_lock.test_and_set(std::memory_order_acquire)) {
    while (m_lock.test(std::memory_order_relaxed)) std::this_thread::yield();
  }
}

void CSmallObjectPool::Unlock() const { m_lock.clear(std::memory_order_release); }

bool CSmallObjectPool::Create() {
  char* block = static_cast<char*>(std::malloc(kBlockSize));
  if (block == nullptr) return false;
  for (size_t node = 0; node + 1 < kNodeCount; ++node)
    reinterpret_cast<CNode*>(block + node * kNodeSize)->next =
        reinterpret_cast<CNode*>(block + (node + 1) * kNodeSize);
  reinterpret_cast<CNode*>(block + (kNodeCount - 1) * kNodeSize)->next = nullptr;
  m_block = block;
  m_head = reinterpret_cast<CNode*>(block);
  return true;
}

void* CSmallObjectPool::Allocate(size_t size) {
  Lock();
  if (m_block == nullptr) {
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
  // The last node of the list is never handed out.
  if (size > kMaxRequest || m_head->next == nullptr) {
    Unlock();
    return nullptr;
  }
  CNode* node = m_head;
  m_head = node->next;
  ++m_liveCount;
  Unlock();
  return node;
}

bool CSmallObjectPool::Free(void* p) {
  Lock();
  char* bytes = static_cast<char*>(p);
  if (m_block == nullptr || bytes < m_block || bytes >= m_block + kBlockSize) {
    Unlock();
    return false;
  }
  CNode* node = static_cast<CNode*>(p);
  node->next = m_head;
  m_head = node;
  char* released = nullptr;
  if (--m_liveCount == 0) {
    released = m_block;
    m_block = nullptr;
    m_head = nullptr;
  }
  Unlock();
  std::free(released);
  return true;
}

bool CSmallObjectPool::IsActive() const {
  Lock();
  const bool active = m_block != nullptr;
  Unlock();
  return active;
}

size_t CSmallObjectPool::GetLiveCount() const {
  Lock();
  const size_t count = m_liveCount;
  Unlock();
  return count;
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

#ifdef VELMORA_SMALL_OBJECT_POOL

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

#endif
