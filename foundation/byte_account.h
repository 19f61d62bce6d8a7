#pragma once
// CByteAccount: a total of the heap bytes that a family of owners holds, kept against a bound.
// Each owner charges its bytes where it takes the memory and gives them back where it frees it,
// so the total is what the family holds now. A charge that would pass the bound adds nothing and
// is refused: the account's Refuse says how (the decors' account ends the run with the script's
// error naming the bound).
//
// CAccountAllocator charges a container's element storage; CHeldBytes holds a charge for a buffer
// whose size its owner sets (a string made once, a picture's pixels).

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

class CByteAccount {
 public:
  explicit CByteAccount(size_t bound) : m_bound(bound) {}
  virtual ~CByteAccount() = default;
  CByteAccount(const CByteAccount&) = delete;
  CByteAccount& operator=(const CByteAccount&) = delete;

  // Adds bytes about to be taken. Past the bound it adds nothing and calls Refuse, which does not
  // return. The sum cannot wrap: no allocation passes half the address space, nor does the total.
  // A change of the total is a locked operation of the processor, paid by every decor made: a
  // charge or a release of nothing leaves the total alone.
  void Charge(size_t bytes) {
    if (bytes == 0) return;
    const size_t before = m_held.fetch_add(bytes, std::memory_order_relaxed);
    if (before + bytes > m_bound) [[unlikely]] {
      m_held.fetch_sub(bytes, std::memory_order_relaxed);
      Refuse(bytes);
    }
  }
  // Takes bytes given back off the total. An owner may free on another thread than the one that
  // charged (a thread's last holder of a shared picture), so the total is atomic.
  void Release(size_t bytes) {
    if (bytes != 0) m_held.fetch_sub(bytes, std::memory_order_relaxed);
  }

  size_t GetHeld() const { return m_held.load(std::memory_order_relaxed); }
  size_t GetBound() const { return m_bound; }
  // Puts a bound in force and answers the one it replaces: tests lower it to reach its edge in a
  // few steps.
  size_t SetBound(size_t bound) { return std::exchange(m_bound, bound); }

 protected:
  // Called with the bytes of a charge that would pass the bound; does not return.
  [[noreturn]] virtual void Refuse(size_t bytes) = 0;

 private:
  std::atomic<size_t> m_held{0};
  size_t m_bound;
};

// A standard allocator that charges what it hands out to the account that Account answers.
// Stateless, as the standard containers expect.
template <class T, CByteAccount& (*Account)()>
class CAccountAllocator {
 public:
  using value_type = T;
  template <class U>
  struct rebind {
    using other = CAccountAllocator<U, Account>;
  };

  CAccountAllocator() = default;
  template <class U>
  CAccountAllocator(const CAccountAllocator<U, Account>&) {}

  T* allocate(size_t count) {
    Account().Charge(count * sizeof(T));
    try {
      return std::allocator<T>().allocate(count);
    } catch (...) {
      Account().Release(count * sizeof(T));
      throw;
    }
  }
  void deallocate(T* elements, size_t count) {
    std::allocator<T>().deallocate(elements, count);
    Account().Release(count * sizeof(T));
  }
  template <class U>
  bool operator==(const CAccountAllocator<U, Account>&) const {
    return true;
  }
};

// A charge on an account for a buffer whose owner tells its size as the buffer is made or
// changes, given back when the holder goes. A holder with no account charges nothing.
class CHeldBytes {
 public:
  CHeldBytes() = default;
  explicit CHeldBytes(CByteAccount* account) : m_account(account) {}
  ~CHeldBytes() { Hold(0); }
  CHeldBytes(const CHeldBytes&) = delete;
  CHeldBytes& operator=(const CHeldBytes&) = delete;

  // Charges the account for bytes in place of what was held: a growth is charged before the
  // caller takes it, and refused as the account refuses, the charge held before standing.
  void Hold(size_t bytes) {
    if (m_account == nullptr || bytes == m_bytes) return;
    if (bytes > m_bytes) {
      m_account->Charge(bytes - m_bytes);
    } else {
      m_account->Release(m_bytes - bytes);
    }
    m_bytes = bytes;
  }
  // Moves what is held to another account (or none): charged there first, then given back here.
  void SetAccount(CByteAccount* account) {
    if (account == m_account) return;
    if (account != nullptr) account->Charge(m_bytes);
    if (m_account != nullptr) m_account->Release(m_bytes);
    m_account = account;
    if (account == nullptr) m_bytes = 0;
  }
  CByteAccount* GetAccount() const { return m_account; }
  size_t GetBytes() const { return m_bytes; }

 private:
  CByteAccount* m_account = nullptr;
  size_t m_bytes = 0;
};
