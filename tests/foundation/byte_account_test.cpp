// The account of the bytes a family of owners holds.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "foundation/byte_account.h"

namespace {

class CTestAccount : public CByteAccount {
 public:
  CTestAccount() : CByteAccount(1000) {}

 private:
  [[noreturn]] void Refuse(size_t) override { std::abort(); }
};

// The account the allocator below charges.
CByteAccount* g_account = nullptr;
CByteAccount& TheAccount() { return *g_account; }

// A charge or a release of nothing leaves the account's total alone, by each way a decor's making
// charges nothing: its name short enough to stay inside the string, taken into the account and
// given back; a holder asked to hold what it holds; a container with no storage. The account
// lies in a page that can only be read, so that a write to its total, even of nothing, ends the
// run: each such write was a locked operation of the processor that every decor made paid for.
TEST(ByteAccount, NothingChargedWritesNothing) {
  const struct {
    const char* what;
    std::function<void(CByteAccount&, CHeldBytes&)> act;
  } kCases[] = {
      {"charge of nothing", [](CByteAccount& account, CHeldBytes&) { account.Charge(0); }},
      {"release of nothing", [](CByteAccount& account, CHeldBytes&) { account.Release(0); }},
      {"empty holder taken into the account and dropped",
       [](CByteAccount& account, CHeldBytes&) {
         CHeldBytes holder;
         holder.SetAccount(&account);
       }},
      {"empty holder holding nothing",
       [](CByteAccount& account, CHeldBytes&) {
         CHeldBytes holder(&account);
         holder.Hold(0);
       }},
      {"empty holder leaving the account",
       [](CByteAccount& account, CHeldBytes&) {
         CHeldBytes holder(&account);
         holder.SetAccount(nullptr);
       }},
      {"holder holding what it holds",
       [](CByteAccount&, CHeldBytes& holding) { holding.Hold(holding.GetBytes()); }},
      {"no storage",
       [](CByteAccount&, CHeldBytes&) {
         CAccountAllocator<int, &TheAccount> allocator;
         allocator.deallocate(allocator.allocate(0), 0);
       }},
  };
  const size_t pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (const auto& c : kCases) {
    EXPECT_EXIT(
        {
          void* page =
              mmap(nullptr, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
          if (page == MAP_FAILED) std::_Exit(2);
          CByteAccount* account = new (page) CTestAccount;
          g_account = account;
          CHeldBytes holding(account);
          holding.Hold(100);
          if (mprotect(page, pageSize, PROT_READ) != 0) std::_Exit(3);
          c.act(*account, holding);
          std::_Exit(account->GetHeld() == 100 ? 0 : 4);
        },
        testing::ExitedWithCode(0), "")
        << c.what;
  }
}

}  // namespace
