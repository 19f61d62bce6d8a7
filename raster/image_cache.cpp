/*
 * Keeps loaded pictures in a map that owns the entries by key, beside a list of raw pointers
 * giving the order in which unused ones are freed. Each entry remembers its own list position, so
 * both containers must change together, which DropEntry does. Get adds or reuses an entry and
 * raises its count; both release calls end in ReleaseEntry, which parks a kept picture or frees
 * it. The running byte total covers pictures in use as well as parked ones, and it is this total
 * that ReleaseEntry and Trim hold against the budget.
 */
#include "raster/image_cache.h"

#include <algorithm>
#include <utility>

#include "foundation/file_path.h"
#include "foundation/main_thread.h"
#include "foundation/memory_pool.h"
#include "raster/surface.h"

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kReservedMemory = 64 * kMiB;
constexpr std::uint64_t kMaxBudget = 32 * kMiB;
constexpr std::uint64_t kLargestReportedMemory = 0xFFFFFFFFu;

}  // namespace

std::int64_t ImageCacheBudgetFor(std::uint64_t physicalBytes) {
  const std::uint64_t total = std::min(physicalBytes, kLargestReportedMemory);
  // Tested before the subtraction, which is unsigned and would wrap to a huge budget. For example,
  // 80 MiB of memory gives 16 MiB, and 96 MiB or more gives the full 32 MiB.
  if (total < kReservedMemory) return 0;
  return static_cast<std::int64_t>(std::min(total - kReservedMemory, kMaxBudget));
}

CImageCache::CImageCache()
    : CImageCache(ImageCacheBudgetFor(CSmallObjectPool::PhysicalMemoryBytes())) {}

CImageCache::CImageCache(std::int64_t budget) : m_budget(budget) {}

CImageCache::~CImageCache() { Clear(); }

std::int64_t CImageCache::SizeOf(const CSurface& image) {
  // The first factor is widened so the whole product is computed in 64 bits: 1024 x 768 gives
  // 3145728.
  return std::int64_t{image.GetWidth()} * image.GetHeight() * 4;
}

CSurface* CImageCache::Get(const CFilePath& path, bool keep, int priority, int* readerResult) {
  if (readerResult != nullptr) *readerResult = 0;
  const std::string& key = path.GetLowerName();
  if (auto found = m_entries.find(key); found != m_entries.end()) {
    CEntry& entry = *found->second;
    // A count of 0 marks a parked picture whose charge ReleaseEntry lifted, so it must be charged
    // again before it is handed out. If that throws, the entry is already gone and the count below
    // is not touched.
    if (entry.count <= 0) ChargeFirstUse(found);
    ++entry.count;
    entry.keep = entry.keep || keep;
    // Splicing relinks the node without invalidating purgePosition. It goes to the very end
    // whatever its priority, so priority decides the place only at insertion.
    m_purgeList.splice(m_purgeList.end(), m_purgeList, entry.purgePosition);
    return &entry.image;
  }

  auto entry = std::make_unique<CEntry>();
  entry->count = 1;
  entry->name = key;
  entry->keep = keep;
  entry->priority = priority;
  // Before the first entry of a greater priority, so equal priorities keep their order of arrival.
  const auto before =
      std::find_if(m_purgeList.begin(), m_purgeList.end(),
                   [priority](const CEntry* other) { return other->priority > priority; });
  entry->purgePosition = m_purgeList.insert(before, entry.get());
  const auto inserted = m_entries.emplace(key, std::move(entry)).first;
  CSurface& image = inserted->second->image;
  // Charged as its pixels are allocated: a refusal comes before the heap is asked.
  image.ChargeTo(m_inUseAccount);
  int loaded = CSurface::kOk;
  try {
    loaded = image.LoadFile(path, readerResult);
  } catch (...) {
    // DropEntry and not FreeEntry: the size is added to m_used only after a successful load, so
    // there is nothing to subtract yet.
    DropEntry(inserted);
    throw;
  }
  if (loaded != CSurface::kOk) {
    DropEntry(inserted);
    return nullptr;
  }
  m_used += SizeOf(image);
  return &image;
}

void CImageCache::ChargeFirstUse(CEntryMap::iterator entry) {
  // Measured while the picture is still whole, so that a refusal subtracts exactly what Get added.
  const std::int64_t size = SizeOf(entry->second->image);
  try {
    entry->second->image.ChargeTo(m_inUseAccount);
  } catch (...) {
    // The refused picture's pixels are gone.
    m_used -= size;
    DropEntry(entry);
    throw;
  }
}

void CImageCache::DropEntry(CEntryMap::iterator entry) {
  // The list goes first because its position is stored in the entry, which the map erase destroys.
  m_purgeList.erase(entry->second->purgePosition);
  m_entries.erase(entry);
}

CSurface* CImageCache::GetOrReport(const CFilePath& path, bool keep, int priority, int fileId,
                                   int line) {
  int readerResult = 0;
  CSurface* picture = Get(path, keep, priority, &readerResult);
  if (picture == nullptr) ReportPictureLoadFailure(fileId, line, path, readerResult, 0);
  return picture;
}

void CImageCache::Release(const CFilePath& path) {
  if (auto found = m_entries.find(path.GetLowerName()); found != m_entries.end())
    ReleaseEntry(found);
}

void CImageCache::ReleaseImage(const CSurface* image) {
  // A linear search by address, as the map is ordered by name only. The pointer is compared and
  // not followed, so null simply matches no entry.
  const auto found = std::find_if(m_entries.begin(), m_entries.end(), [image](const auto& item) {
    return &item.second->image == image;
  });
  if (found != m_entries.end()) ReleaseEntry(found);
}

void CImageCache::ReleaseEntry(CEntryMap::iterator entry) {
  // An unused picture has no use to give back; a count below 0 would let the next user's fetch
  // leave it at 0, free for a trim to take while that user still draws it.
  if (entry->second->count <= 0) return;
  if (--entry->second->count > 0) return;
  // m_used still includes this picture. With a budget of 32 MiB and exactly 32 MiB used, even a
  // kept picture is freed here.
  if (entry->second->keep && m_used < m_budget) {
    // Stays cached, unused: only the budget counts it now.
    entry->second->image.ChargeTo(nullptr);
    return;
  }
  FreeEntry(entry);
}

void CImageCache::FreeEntry(CEntryMap::iterator entry) {
  // The size has to be read before Free gives up the pixels.
  m_used -= SizeOf(entry->second->image);
  entry->second->image.Free();
  DropEntry(entry);
}

CByteAccount* CImageCache::SetInUseAccount(CByteAccount* account) {
  return std::exchange(m_inUseAccount, account);
}

bool CImageCache::Contains(const CFilePath& path) const {
  return m_entries.count(path.GetLowerName()) != 0;
}

int CImageCache::GetUseCount(const CFilePath& path) const {
  const auto found = m_entries.find(path.GetLowerName());
  return found == m_entries.end() ? -1 : found->second->count;
}

void CImageCache::Trim() {
  for (auto it = m_purgeList.begin(); it != m_purgeList.end() && m_used >= m_budget;) {
    // The iterator steps on first, since FreeEntry erases the node it stood on. Pictures in use
    // are passed over, so the total may stay above the budget; with a budget of 0 every unused
    // picture goes.
    CEntry* entry = *it++;
    if (entry->count <= 0) FreeEntry(m_entries.find(entry->name));
  }
}

void CImageCache::PurgeUnused() {
  for (auto it = m_purgeList.begin(); it != m_purgeList.end();) {
    CEntry* entry = *it++;
    if (entry->count <= 0) FreeEntry(m_entries.find(entry->name));
  }
}

void CImageCache::Clear() {
  // Surfaces handed out earlier die here too, whatever their counts, so no user may hold one past
  // this call.
  for (auto& [name, entry] : m_entries) {
    m_used -= SizeOf(entry->image);
    entry->image.Free();
  }
  m_entries.clear();
  m_purgeList.clear();
}

CImageCache& GetImageCache() {
  AssertMainThread();
  static CImageCache cache;
  return cache;
}
