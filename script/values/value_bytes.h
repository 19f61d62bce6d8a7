#pragma once
// How far script values may grow, each and all together, and the gates that hold them to it. Each
// bound is far above any real text or table and far below what would take the machine's memory;
// a value that would pass one ends the run with a "Script Error" box whose detail names what grew.
//
// All values together are bounded by the bytes they take from the heap: the bytes of every
// string longer than fits inside the string itself, the element storage of every container (a
// vector's room, a list's, set's or map's nodes, the entries of struct members and of named
// values) and the objects values own (containers, commands and their parameters, struct
// members). The total is kept where that memory is taken and given back, so it goes down again
// as values are freed.

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

// A string of more bytes.
constexpr size_t kMaxScriptTextBytes = size_t(32) << 20;
// A container of more elements.
constexpr size_t kMaxScriptElements = size_t(1) << 21;
// One deep copy making more values inside the elements of the value copied (CDeepCopyCount).
constexpr size_t kMaxScriptNestedValues = size_t(1) << 18;
// All values together holding more bytes.
constexpr size_t kMaxScriptValueBytes = size_t(1) << 30;

// The bounds in force: the ones above, unless a test lowered them to reach an edge in a few
// steps.
struct CScriptValueBounds {
  size_t textBytes = kMaxScriptTextBytes;
  size_t elements = kMaxScriptElements;
  size_t nestedValues = kMaxScriptNestedValues;
  size_t heldBytes = kMaxScriptValueBytes;
};
// Puts bounds in force and answers the ones they replace.
CScriptValueBounds SetScriptValueBounds(const CScriptValueBounds& bounds);
// The bounds in force, read by the gates below; changed only through SetScriptValueBounds.
extern CScriptValueBounds g_scriptValueBounds;

// The "Script Error" box for a string that is to hold `bytes` bytes, when that is past the bound
// in force (kMaxScriptTextBytes).
void RequireTextRoom(size_t bytes);

// The same box for a container that is to hold count elements, when count is past the bound in
// force (kMaxScriptElements).
void RequireElementRoom(size_t count);

// Values are copied whole, so a value that takes in copies of itself doubles what it holds at
// each copy while no container passes its bound. One deep copy therefore makes at most
// kMaxScriptNestedValues values inside the elements of the value copied: the elements of each
// container, the entries of each map, the members of each struct and the parameters of each
// command below the outermost, through every level of nesting. Past that it ends the run with the
// same box, before the object that passes it is copied. The bound is far above any real table of
// tables; the outermost object's own elements are bounded as a container's are.
// Made on the stack for each owned object copied, with the count of values the object holds
// itself; the outermost starts the copy's count.
class CDeepCopyCount {
 public:
  explicit CDeepCopyCount(size_t held);
  ~CDeepCopyCount();
  CDeepCopyCount(const CDeepCopyCount&) = delete;
  CDeepCopyCount& operator=(const CDeepCopyCount&) = delete;
};

// The bytes all values hold now. Values are main-thread objects, but one may be freed elsewhere
// (a thread's last holder of it), so the total is atomic.
extern std::atomic<size_t> g_scriptValueBytes;
inline size_t GetScriptValueBytes() { return g_scriptValueBytes.load(std::memory_order_relaxed); }
// Takes bytes given back off the total.
inline void ReleaseScriptValueBytes(size_t bytes) {
  g_scriptValueBytes.fetch_sub(bytes, std::memory_order_relaxed);
}
// Takes bytes that were added past the bound off the total again, and raises the script's error
// naming what grew by how much.
[[noreturn]] void RefuseScriptValueBytes(size_t bytes, const char* what);
// Adds bytes about to be taken by what ("string", "container") to the total. Past the bound in
// force it adds nothing and raises the script's error. Inline: every string, container and owned
// object that values take passes here. The sum cannot wrap: no allocation passes half the address
// space, nor does the total.
inline void ChargeScriptValueBytes(size_t bytes, const char* what) {
  const size_t before = g_scriptValueBytes.fetch_add(bytes, std::memory_order_relaxed);
  if (before + bytes > g_scriptValueBounds.heldBytes) [[unlikely]]
    RefuseScriptValueBytes(bytes, what);
}

// What grew, as the script's error names it.
inline constexpr char kStringBytesName[] = "string";
inline constexpr char kContainerBytesName[] = "container";
inline constexpr char kCommandBytesName[] = "command";
inline constexpr char kStructBytesName[] = "struct";

// A standard allocator over Base that counts what it hands out in the total: the element storage
// of the containers of script values. Stateless, as Base must be.
template <class T, class Base = std::allocator<T>>
class CValueAllocator {
 public:
  using value_type = T;
  template <class U>
  struct rebind {
    using other =
        CValueAllocator<U, typename std::allocator_traits<Base>::template rebind_alloc<U>>;
  };

  CValueAllocator() = default;
  template <class U, class OtherBase>
  CValueAllocator(const CValueAllocator<U, OtherBase>&) {}

  T* allocate(size_t count) {
    ChargeScriptValueBytes(count * sizeof(T), kContainerBytesName);
    try {
      return Base().allocate(count);
    } catch (...) {
      ReleaseScriptValueBytes(count * sizeof(T));
      throw;
    }
  }
  void deallocate(T* elements, size_t count) {
    Base().deallocate(elements, count);
    ReleaseScriptValueBytes(count * sizeof(T));
  }
  template <class U, class OtherBase>
  bool operator==(const CValueAllocator<U, OtherBase>&) const {
    return true;
  }
};

// The heap's bytes for an object that a value owns, counted in the total first; and their return.
inline void* NewValueObject(size_t size, const char* what) {
  ChargeScriptValueBytes(size, what);
  try {
    return ::operator new(size);
  } catch (...) {
    ReleaseScriptValueBytes(size);
    throw;
  }
}
inline void DeleteValueObject(void* object, size_t size) {
  ::operator delete(object);
  ReleaseScriptValueBytes(size);
}

// A base that counts each object of the class made with new in the total: the objects that values
// own (commands and their parameters, containers, struct members), which what names. The size
// given back is the object's own, so the class's destructor must be virtual when it is deleted
// through a base.
template <const char* What>
class CValueObjectBytes {
 public:
  static void* operator new(size_t size) { return NewValueObject(size, What); }
  static void operator delete(void* object, size_t size) { DeleteValueObject(object, size); }
};
