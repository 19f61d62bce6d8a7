#include "script/values/expression_node_arena.h"

#include <sanitizer/asan_interface.h>

#include <cstdint>

#include <algorithm>
#include <mutex>
#include <new>

#include "foundation/huge_page_blocks.h"

namespace {

// Every allocation is a multiple of this, which the operator new of the heap guarantees too.
constexpr size_t kAlignment = alignof(std::max_align_t);
// The header before each node: the arena it came from, or null for the heap.
constexpr size_t kHeaderSize = kAlignment;
static_assert(sizeof(CExprNodeArena*) <= kHeaderSize);

// The first block's bytes; each new block doubles the last, up to the largest: one huge page,
// which a block of that size is mapped on where the system allows, so that a large module's nodes
// fault in a page of 2 MB at a time instead of one of 4 KB.
constexpr size_t kFirstBlockBytes = 16 * 1024;
constexpr size_t kLargestBlockBytes = kHugePageBytes;

size_t RoundUp(size_t size) { return (size + kAlignment - 1) & ~(kAlignment - 1); }

thread_local CExprNodeArena* t_current = nullptr;

// Largest blocks of released arenas, kept for the arenas made after them up to this many bytes:
// the modules a game releases and compiles one after another reuse the same memory instead of
// the system handing it out again page by page.
constexpr size_t kKeptBytes = 32 * 1024 * 1024;

// The kept blocks, shared by every thread: each starts with the link to the next.
struct CKeptBlock {
  CKeptBlock* next;
};
std::mutex g_keptLock;
CKeptBlock* g_kept = nullptr;
size_t g_keptBytes = 0;

// A kept block (of the largest size), or null.
void* TakeKeptBlock() {
  const std::lock_guard<std::mutex> lock(g_keptLock);
  CKeptBlock* block = g_kept;
  if (block != nullptr) {
    g_kept = block->next;
    g_keptBytes -= kLargestBlockBytes;
  }
  return block;
}

// Keeps a block of the largest size while there is room; false when it was not kept. The block
// is off limits while kept, but for its link.
bool KeepBlock(void* bytes) {
  const std::lock_guard<std::mutex> lock(g_keptLock);
  if (g_keptBytes + kLargestBlockBytes > kKeptBytes) return false;
  auto* block = static_cast<CKeptBlock*>(bytes);
  block->next = g_kept;
  g_kept = block;
  g_keptBytes += kLargestBlockBytes;
  ASAN_POISON_MEMORY_REGION(block + 1, kLargestBlockBytes - sizeof(CKeptBlock));
  return true;
}

}  // namespace

// A block's bookkeeping lies at its start, its nodes after it.
struct CExprNodeArena::CBlock {
  CBlock* older;
  size_t bytes;  // the whole block's
};

CExprNodeArena::CUse::CUse(CExprNodeArena* arena) : m_previous(t_current) { t_current = arena; }

CExprNodeArena::CUse::~CUse() { t_current = m_previous; }

CExprNodeArena::~CExprNodeArena() {
  while (m_blocks != nullptr) {
    CBlock* block = m_blocks;
    m_blocks = block->older;
    ASAN_UNPOISON_MEMORY_REGION(block, block->bytes);
    if (block->bytes != kLargestBlockBytes) {
      ::operator delete(block);
    } else if (!KeepBlock(block)) {
      UnmapHugePageBlock(block, kLargestBlockBytes);
    }
  }
}

void CExprNodeArena::Drop() {
  if (--m_holders == 0) delete this;
}

void* CExprNodeArena::Take(size_t size) {
  if (static_cast<size_t>(m_end - m_next) < size) {
    const size_t last = m_blocks != nullptr ? m_blocks->bytes : kFirstBlockBytes / 2;
    const size_t header = RoundUp(sizeof(CBlock));
    const size_t bytes = std::max(std::min(last * 2, kLargestBlockBytes), header + size);
    CBlock* block;
    if (bytes != kLargestBlockBytes) {
      block = static_cast<CBlock*>(::operator new(bytes));
    } else if ((block = static_cast<CBlock*>(TakeKeptBlock())) != nullptr) {
      ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    } else if ((block = static_cast<CBlock*>(MapHugePageBlock(kLargestBlockBytes))) == nullptr) {
      throw std::bad_alloc();
    }
    block->older = m_blocks;
    block->bytes = bytes;
    m_blocks = block;
    ++m_blockCount;
    m_next = reinterpret_cast<char*>(block) + header;
    m_end = reinterpret_cast<char*>(block) + bytes;
    // Space not yet handed out, and nodes once destroyed, are off limits to the sanitizer.
    ASAN_POISON_MEMORY_REGION(m_next, bytes - header);
  }
  char* bytes = m_next;
  m_next += size;
  ASAN_UNPOISON_MEMORY_REGION(bytes, size);
  return bytes;
}

void* CExprNodeArena::AllocateNode(size_t size) {
  const size_t total = kHeaderSize + RoundUp(size);
  CExprNodeArena* arena = t_current;
  char* bytes;
  if (arena != nullptr) {
    bytes = static_cast<char*>(arena->Take(total));
    ++arena->m_liveNodes;
    arena->Hold();
  } else {
    bytes = static_cast<char*>(::operator new(total));
  }
  *reinterpret_cast<CExprNodeArena**>(bytes) = arena;
  return bytes + kHeaderSize;
}

void CExprNodeArena::ReleaseNode(void* node, size_t size) {
  char* bytes = static_cast<char*>(node) - kHeaderSize;
  CExprNodeArena* arena = *reinterpret_cast<CExprNodeArena**>(bytes);
  if (arena == nullptr) {
    ::operator delete(bytes);
    return;
  }
  ASAN_POISON_MEMORY_REGION(bytes, kHeaderSize + RoundUp(size));
  --arena->m_liveNodes;
  arena->Drop();
}

CExprNodeArenaRef CExprNodeArenaRef::Make() {
  CExprNodeArenaRef ref;
  ref.m_arena = new CExprNodeArena();
  ref.m_arena->Hold();
  return ref;
}

CExprNodeArenaRef::CExprNodeArenaRef(const CExprNodeArenaRef& other) : m_arena(other.m_arena) {
  if (m_arena != nullptr) m_arena->Hold();
}

CExprNodeArenaRef& CExprNodeArenaRef::operator=(const CExprNodeArenaRef& other) {
  if (other.m_arena != nullptr) other.m_arena->Hold();
  if (m_arena != nullptr) m_arena->Drop();
  m_arena = other.m_arena;
  return *this;
}

CExprNodeArenaRef::~CExprNodeArenaRef() {
  if (m_arena != nullptr) m_arena->Drop();
}
