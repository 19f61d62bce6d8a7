#include "foundation/memory_pool.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

uint64_t Memory127MiB() { return 127ull << 20; }
uint64_t Memory128MiB() { return 128ull << 20; }

// Requests of up to 60 bytes take a node; larger ones are declined (and go to the heap), though
// the first request of any size makes the block.
TEST(SmallObjectPool, ServesRequestsUpTo60Bytes) {
  CSmallObjectPool pool(&Memory128MiB);
  EXPECT_EQ(pool.Allocate(61), nullptr);
  EXPECT_TRUE(pool.IsActive());
  struct Case {
    size_t size;
    bool pooled;
  };
  constexpr Case kCases[] = {{0, true}, {1, true}, {60, true}, {61, false}, {1000, false}};
  char* first = static_cast<char*>(pool.Allocate(1));
  for (const Case& c : kCases) {
    char* node = static_cast<char*>(pool.Allocate(c.size));
    EXPECT_EQ(node != nullptr, c.pooled) << c.size;
    // Nodes are 64-byte slots of one block.
    if (node != nullptr) {
      EXPECT_EQ(size_t(node - first) % CSmallObjectPool::kNodeSize, 0u);
    }
  }
  int onStack = 0;
  EXPECT_FALSE(pool.Free(&onStack));
}

// Below 128 MiB of physical memory the block is never made and every request goes to the heap.
TEST(SmallObjectPool, NeedsAtLeast128MiB) {
  CSmallObjectPool small(&Memory127MiB);
  EXPECT_EQ(small.Allocate(8), nullptr);
  EXPECT_EQ(small.Allocate(8), nullptr);
  EXPECT_FALSE(small.IsActive());
  CSmallObjectPool enough(&Memory128MiB);
  void* node = enough.Allocate(8);
  EXPECT_NE(node, nullptr);
  EXPECT_TRUE(enough.Free(node));
}

// At most 0x3FFFF nodes are live at once; a freed node makes room again; freeing the last live
// node gives the block back and the next request makes a new one.
TEST(SmallObjectPool, ExhaustionAndRelease) {
  CSmallObjectPool pool(&Memory128MiB);
  std::vector<void*> nodes;
  nodes.reserve(CSmallObjectPool::kNodeCount);
  while (void* node = pool.Allocate(32)) nodes.push_back(node);
  ASSERT_EQ(nodes.size(), CSmallObjectPool::kNodeCount - 1);
  EXPECT_EQ(pool.GetLiveCount(), nodes.size());
  EXPECT_TRUE(pool.Free(nodes.back()));
  nodes.pop_back();
  void* again = pool.Allocate(32);
  ASSERT_NE(again, nullptr);
  nodes.push_back(again);
  for (void* node : nodes) ASSERT_TRUE(pool.Free(node));
  EXPECT_FALSE(pool.IsActive());
  EXPECT_FALSE(pool.Free(again));
  void* fresh = pool.Allocate(4);
  EXPECT_NE(fresh, nullptr);
  EXPECT_TRUE(pool.IsActive());
  EXPECT_TRUE(pool.Free(fresh));
}

// Threads that allocate and free at once never share a node and leave the count balanced.
TEST(SmallObjectPool, SafeUnderConcurrentUse) {
  CSmallObjectPool pool(&Memory128MiB);
  void* keep = pool.Allocate(1);  // keeps the block alive between the threads' rounds
  std::vector<std::thread> threads;
  std::atomic<int> clashes{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&pool, &clashes, t] {
      std::vector<uint32_t*> mine;
      for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 50; ++i) {
          auto* node = static_cast<uint32_t*>(pool.Allocate(16));
          if (node == nullptr) continue;
          *node = uint32_t(t * 1000000 + round * 100 + i);
          mine.push_back(node);
        }
        for (size_t i = 0; i < mine.size(); ++i)
          if (*mine[i] != uint32_t(t * 1000000 + round * 100 + int(i))) ++clashes;
        for (uint32_t* node : mine) pool.Free(node);
        mine.clear();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(clashes.load(), 0);
  EXPECT_EQ(pool.GetLiveCount(), 1u);
  EXPECT_TRUE(pool.Free(keep));
}

// Making the block touches none of its pages: after the first requests only the pages of the
// nodes handed out are in memory, not the 16 MiB.
TEST(SmallObjectPool, TheBlockIsReservedNotTouched) {
  CSmallObjectPool pool(&Memory128MiB);
  char* first = static_cast<char*>(pool.Allocate(8));
  ASSERT_NE(first, nullptr);
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGE_SIZE));
  ASSERT_EQ(reinterpret_cast<uintptr_t>(first) % page, 0u);  // the block starts with this node
  std::vector<unsigned char> resident(CSmallObjectPool::kBlockSize / page);
  ASSERT_EQ(mincore(first, CSmallObjectPool::kBlockSize, resident.data()), 0);
  size_t touched = 0;
  for (unsigned char flags : resident) touched += flags & 1;
  EXPECT_LE(touched, 16u);
  EXPECT_TRUE(pool.Free(first));
}

// The owner (the thread that made the block) and other threads pass nodes to each other: each
// side frees what the other allocated, on the owner's lock-free lists and the locked shared
// one alike. No node is handed out twice, the count ends balanced, and the owner's last free
// gives the block back.
TEST(SmallObjectPool, NodesCrossBetweenTheOwnerAndOtherThreads) {
  CSmallObjectPool pool(&Memory128MiB);
  void* keep = pool.Allocate(1);  // this thread owns the pool
  constexpr int kThreads = 3;
  constexpr int kRounds = 300;
  constexpr int kPerRound = 40;
  struct Mailbox {
    std::mutex lock;
    std::vector<uint64_t*> toOwner;   // allocated by a worker, freed by the owner
    std::vector<uint64_t*> toWorker;  // allocated by the owner, freed by the worker
  };
  std::array<Mailbox, kThreads> mail;
  std::atomic<int> clashes{0};
  std::atomic<int> running{kThreads};
  // One side's turn with a mailbox: it allocates nodes stamped with their address and its mark,
  // posts them to the other side, and frees what the other side posted to it. A node handed to
  // both sides at once shows the wrong stamp before it is freed.
  constexpr uint64_t kOwnerMark = 0xA5A5;
  constexpr uint64_t kWorkerMark = 0x5A5A;
  auto exchange = [&](Mailbox& box, bool isOwner) {
    const uint64_t mark = isOwner ? kOwnerMark : kWorkerMark;
    std::vector<uint64_t*> made;
    for (int i = 0; i < kPerRound; ++i) {
      auto* node = static_cast<uint64_t*>(pool.Allocate(48));
      if (node == nullptr) continue;
      node[0] = reinterpret_cast<uintptr_t>(node) ^ mark;
      made.push_back(node);
    }
    std::vector<uint64_t*> received;
    {
      std::lock_guard<std::mutex> hold(box.lock);
      std::vector<uint64_t*>& outgoing = isOwner ? box.toWorker : box.toOwner;
      outgoing.insert(outgoing.end(), made.begin(), made.end());
      received.swap(isOwner ? box.toOwner : box.toWorker);
    }
    for (uint64_t* node : received) {
      if (*node != (reinterpret_cast<uintptr_t>(node) ^ (mark ^ kOwnerMark ^ kWorkerMark)))
        ++clashes;
      if (!pool.Free(node)) ++clashes;
    }
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) exchange(mail[t], false);
      --running;
    });
  }
  auto ownerRound = [&] {
    for (Mailbox& box : mail) exchange(box, true);
  };
  while (running.load() > 0) ownerRound();
  for (std::thread& worker : workers) worker.join();
  // What is still in the mailboxes goes back from the owner's side.
  for (Mailbox& box : mail) {
    for (uint64_t* node : box.toOwner) EXPECT_TRUE(pool.Free(node));
    for (uint64_t* node : box.toWorker) EXPECT_TRUE(pool.Free(node));
  }
  EXPECT_EQ(clashes.load(), 0);
  EXPECT_EQ(pool.GetLiveCount(), 1u);
  EXPECT_TRUE(pool.Free(keep));
  EXPECT_FALSE(pool.IsActive());
}

// The global operators really are the pool's in builds that have it: a 60-byte new takes a node,
// a 61-byte one does not, and a request nothing can serve throws std::bad_alloc.
TEST(SmallObjectPool, GlobalOperatorsUseThePool) {
#ifdef VELMORA_SMALL_OBJECT_POOL
  CSmallObjectPool& pool = GetGlobalSmallObjectPool();
  void* small = ::operator new(60);
  const size_t live = pool.GetLiveCount();
  EXPECT_TRUE(pool.IsActive());
  void* large = ::operator new(61);
  EXPECT_EQ(pool.GetLiveCount(), live);
  void* another = ::operator new(1);
  EXPECT_EQ(pool.GetLiveCount(), live + 1);
  ::operator delete(another);
  ::operator delete(large);
  EXPECT_EQ(pool.GetLiveCount(), live);
  ::operator delete(small);
  ::operator delete(nullptr);
  // Kept in a volatile so that the compiler cannot drop the call as an unused allocation.
  void* volatile huge = nullptr;
  EXPECT_THROW(huge = ::operator new(SIZE_MAX / 2), std::bad_alloc);
  EXPECT_EQ(static_cast<void*>(huge), nullptr);
  EXPECT_EQ(::operator new(SIZE_MAX / 2, std::nothrow), nullptr);
#else
  GTEST_SKIP() << "built without the small-object pool";
#endif
}

// The heap's policy by physical memory: none below the pool's 128 MiB, then an eighth of the
// memory kept, at most 256 MiB; large requests are mapped from 32 MiB on.
TEST(HeapPolicy, FollowsPhysicalMemory) {
  struct Case {
    uint64_t memory;
    size_t keep;
    size_t mapAbove;
  };
  constexpr size_t kMiB = 1u << 20;
  const Case kCases[] = {{Memory127MiB(), 0, 0},
                         {Memory128MiB(), 16 * kMiB, 32 * kMiB},
                         {1024ull * kMiB, 128 * kMiB, 32 * kMiB},
                         {2048ull * kMiB, 256 * kMiB, 32 * kMiB},
                         {24576ull * kMiB, 256 * kMiB, 32 * kMiB}};
  for (const Case& c : kCases) {
    const SHeapPolicy policy = ChooseHeapPolicy(c.memory);
    EXPECT_EQ(policy.keepFreedBytes, c.keep) << c.memory;
    EXPECT_EQ(policy.mapAboveBytes, c.mapAbove) << c.memory;
  }
}

// Builds with the pool set the policy at start: 96 MiB made of small requests and freed stay
// with the heap for the next requests, where the heap's default (which keeps at most 64 MiB)
// gives them back to the system.
TEST(HeapPolicy, FreedMemoryStaysForTheNextRequests) {
#ifdef VELMORA_SMALL_OBJECT_POOL
  constexpr size_t kChunk = 1024;
  constexpr size_t kChunks = 96 * 1024;
  if (ChooseHeapPolicy(CSmallObjectPool::PhysicalMemoryBytes()).keepFreedBytes < kChunk * kChunks)
    GTEST_SKIP() << "a machine with less than 1 GiB keeps less";
  std::vector<void*> chunks(kChunks);
  for (void*& chunk : chunks) chunk = std::malloc(kChunk);
  for (void* chunk : chunks) std::free(chunk);
  // Free memory the heap holds, wherever in it: holes earlier tests left may have served part of
  // the requests, so not all of it lies at the top.
  EXPECT_GE(mallinfo2().fordblks, kChunk * kChunks);
#else
  GTEST_SKIP() << "built without the small-object pool";
#endif
}

}  // namespace
