#pragma once
// Memory for the expression nodes of one compiled module. While an arena is in use on a thread
// (CExprNodeArena::CUse), every expression node made there takes its bytes from the arena's
// blocks, one after the other; destroying such a node runs its destructor and gives nothing back.
// The blocks return to the heap all at once, when the last holder of the arena lets go: the
// module's handle (CExprNodeArenaRef) and every node made in the arena each hold it. So a
// module's release frees its nodes' memory together, and a node that outlives its module (an
// expression copied out of it, such as a command value kept in a stage's variable) keeps the
// blocks alive instead of pointing into freed memory. An arena and its nodes stay on one thread.

#include <cstddef>

class CExprNodeArena {
 public:
  CExprNodeArena(const CExprNodeArena&) = delete;
  CExprNodeArena& operator=(const CExprNodeArena&) = delete;

  // Makes the arena the one that nodes made on this thread come from until the scope ends.
  // Scopes nest; a null arena sends nodes to the heap for the scope.
  class CUse {
   public:
    explicit CUse(CExprNodeArena* arena);
    ~CUse();
    CUse(const CUse&) = delete;
    CUse& operator=(const CUse&) = delete;

   private:
    CExprNodeArena* m_previous;
  };

  // The bytes of one expression node (CExprNode's allocation functions): from the arena in use
  // on this thread, which the node then holds, or from the heap when there is none. Each
  // allocation keeps a small header saying where it came from, so the release needs no arena in
  // use.
  static void* AllocateNode(size_t size);
  // Gives back what AllocateNode handed out for a node of that size: to the heap, or to its
  // arena, which drops the node's hold.
  static void ReleaseNode(void* node, size_t size);

  // Nodes made in the arena and not yet destroyed.
  size_t GetLiveNodeCount() const { return m_liveNodes; }
  // Blocks the arena holds.
  size_t GetBlockCount() const { return m_blockCount; }

 private:
  friend class CExprNodeArenaRef;
  struct CBlock;

  CExprNodeArena() = default;
  ~CExprNodeArena();

  void Hold() { ++m_holders; }
  // Frees the arena with its blocks when this was the last holder.
  void Drop();
  // size bytes (a multiple of the alignment) from the current block, starting a new one when
  // it is full.
  void* Take(size_t size);

  CBlock* m_blocks = nullptr;  // the newest first
  char* m_next = nullptr;      // free space of the newest block: [m_next, m_end)
  char* m_end = nullptr;
  size_t m_blockCount = 0;
  size_t m_liveNodes = 0;
  size_t m_holders = 0;
};

// A holder of an arena: copies share it, and the arena goes once no handle and no node of it is
// left.
class CExprNodeArenaRef {
 public:
  // A handle to a new, empty arena.
  static CExprNodeArenaRef Make();

  CExprNodeArenaRef() = default;
  CExprNodeArenaRef(const CExprNodeArenaRef& other);
  CExprNodeArenaRef& operator=(const CExprNodeArenaRef& other);
  ~CExprNodeArenaRef();

  CExprNodeArena* Get() const { return m_arena; }
  CExprNodeArena* operator->() const { return m_arena; }

 private:
  CExprNodeArena* m_arena = nullptr;
};

// A base that makes a class's objects take their bytes as expression nodes do: from the arena in
// use on this thread (a module's while it compiles), else from the heap. The compiled things of a
// module (its instructions and code blocks) then lie together with its nodes, and its release
// gives their memory back at once. Deleting through a base pointer needs a virtual destructor,
// as always.
class CArenaAllocated {
 public:
  static void* operator new(size_t size) { return CExprNodeArena::AllocateNode(size); }
  static void operator delete(void* object, size_t size) {
    CExprNodeArena::ReleaseNode(object, size);
  }
};

// A standard allocator over the same memory, for the containers of a module's compiled things
// (a variable map's nodes): from the arena in use when an element is made, else from the heap.
// It holds no state, so every copy of it equals every other.
template <class T>
class CArenaAllocator {
 public:
  using value_type = T;

  CArenaAllocator() = default;
  template <class U>
  CArenaAllocator(const CArenaAllocator<U>&) {}

  T* allocate(size_t count) {
    return static_cast<T*>(CExprNodeArena::AllocateNode(count * sizeof(T)));
  }
  void deallocate(T* elements, size_t count) {
    CExprNodeArena::ReleaseNode(elements, count * sizeof(T));
  }
  template <class U>
  bool operator==(const CArenaAllocator<U>&) const {
    return true;
  }
};
