#pragma once
// CImageCache: the one process-wide store of pictures. It loads a picture file once, hands the
// same CSurface to every user, counts the users, and keeps pictures nobody uses for a while
// within a memory budget, so a picture shown again soon is not read and decoded again.
//
// The key of a picture is its path's lower-cased absolute name, so 'A.PNG' and 'a.png' are one
// picture. A surface obtained from Get belongs to the cache: its user must not free or resize it,
// and gives it back with Release or ReleaseImage exactly once per successful Get.
//
// Unused pictures wait in the purge list, freed from the front. Every fetch moves its picture to
// the end, so with equal priorities the list is in order of last use. Main thread only.
//
// The budget governs only pictures nobody uses. Pictures in use may be charged to an account of
// the bytes their users hold (SetInUseAccount), so that users who fetch picture after picture
// meet that account's bound instead of taking the machine's memory.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "raster/surface.h"

class CByteAccount;
class CFilePath;

// The budget for unused pictures on a machine with this much physical memory (counted, as the
// system reports it to 32-bit programs, up to 4 GiB - 1): what is left above 64 MiB, at most
// 32 MiB; 0 on machines with less than 64 MiB.
std::int64_t ImageCacheBudgetFor(std::uint64_t physicalBytes);

class CImageCache {
 public:
  // The priority every caller of the engine passes to Get.
  static constexpr int kDefaultPriority = 1000;

  // The budget taken from this machine's physical memory.
  CImageCache();
  // A fixed budget in bytes.
  explicit CImageCache(std::int64_t budget);
  virtual ~CImageCache();
  CImageCache(const CImageCache&) = delete;
  CImageCache& operator=(const CImageCache&) = delete;

  // The picture, loaded on the first fetch of its key, or null when it cannot be loaded (which
  // leaves no trace in the cache). keep: the picture may stay cached while unused (once set by
  // any fetch, it stays set). priority: its place in the purge list when it enters it (lower
  // values are freed first). readerResult, when given, receives the reader's own code of a
  // picture that did not load (CSurface::LoadFile's), else 0. A picture the heap cannot hold
  // raises std::bad_alloc, and one the in-use account refuses raises its refusal; either leaves
  // no trace in the cache.
  CSurface* Get(const CFilePath& path, bool keep, int priority, int* readerResult = nullptr);
  // Get, and for a picture that did not load the load question of the caller's file and line by
  // the reader's code (ReportPictureLoadFailure): a picture too large says so, any other failure
  // is a file that cannot be opened.
  CSurface* GetOrReport(const CFilePath& path, bool keep, int priority, int fileId, int line);
  // Gives back one use of the picture with this key; nothing when there is none or when the
  // picture is unused already.
  void Release(const CFilePath& path);
  // Gives back one use of the picture that is this surface; nothing when no entry holds it or
  // when the picture is unused already.
  void ReleaseImage(const CSurface* image);
  // An entry with this key exists, used or not.
  bool Contains(const CFilePath& path) const;

  // Frees unused pictures from the front of the purge list while the used bytes are at or above
  // the budget. Called once per frame.
  void Trim();
  // Frees every unused picture.
  void PurgeUnused();
  // Frees every picture, used or not.
  void Clear();

  // The account that pictures in use are charged to (none: nothing is charged), in force for
  // the pictures that gain their first user from now on; answers the one it replaces. A picture
  // counts once however many users share it, from the fetch that gives it its first user until
  // its last user gives it back; pictures kept unused count only against the budget.
  CByteAccount* SetInUseAccount(CByteAccount* account);

  std::int64_t GetBudget() const { return m_budget; }
  // Replaces the budget (for tests and tools; the engine keeps the one it started with).
  void SetBudget(std::int64_t budget) { m_budget = budget; }
  // The sum of width x height x 4 over all cached pictures.
  std::int64_t GetUsedBytes() const { return m_used; }
  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  // The number of users of the picture with this key; -1 when there is no such entry.
  int GetUseCount(const CFilePath& path) const;

 private:
  struct CEntry;
  using CEntryMap = std::map<std::string, std::unique_ptr<CEntry>>;
  using CPurgeList = std::list<CEntry*>;

  struct CEntry {
    int count = 0;
    std::string name;
    bool keep = false;
    int priority = 0;
    CSurface image;
    CPurgeList::iterator purgePosition;
  };

  static std::int64_t SizeOf(const CSurface& image);
  // Charges a loaded picture that gains its first user to the in-use account; a refusal frees
  // the entry and passes on.
  void ChargeFirstUse(CEntryMap::iterator entry);
  // Removes the entry from the purge list and the map, its picture with it; the used bytes
  // must not count the picture (it never loaded, or was taken off them).
  void DropEntry(CEntryMap::iterator entry);
  void ReleaseEntry(CEntryMap::iterator entry);
  // Frees the picture and removes the entry from the purge list and the map.
  void FreeEntry(CEntryMap::iterator entry);

  std::int64_t m_budget;
  std::int64_t m_used = 0;
  CByteAccount* m_inUseAccount = nullptr;
  CEntryMap m_entries;
  CPurgeList m_purgeList;
};

// The process-wide cache, made on first use with the machine's budget and destroyed at exit.
CImageCache& GetImageCache();
