// Feeds outside bytes to the reader of the gallery record, "UserData/Gallery.dat": every input
// must read or answer one of the reader's codes with the record left as it was, never crash. What
// reads lies within the modes and pages the gallery has, and writes to bytes that read the same.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/file_path.h"
#include "fuzz/scratch_folder.h"
#include "game/gallery/gallery_record.h"
#include "platform/headless/headless_platform.h"

namespace {

const std::string& Folder() {
  static const fuzz_support::CScratchFolder folder("velmora-gallery-record-fuzz", true);
  return folder.Path();
}

bool Same(const CGalleryRecord& a, const CGalleryRecord& b) {
  return a.mode == b.mode && a.cgPage == b.cgPage && a.musicPage == b.musicPage &&
         a.scenePage == b.scenePage;
}

bool InRange(int32_t value, int32_t count) { return value >= 0 && value < count; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::WriteScratchFile(Folder() + "/UserData/Gallery.dat",
                                 std::string_view(reinterpret_cast<const char*>(data), size));
  platform::headless::InstallHeadless();
  const CFilePath file("UserData\\Gallery.dat");

  const CGalleryRecord untouched{kGalleryModeMusic, 2, 1, 0};
  CGalleryRecord record = untouched;
  if (ReadGalleryData(file, record) != kGalleryRead) {
    if (!Same(record, untouched)) abort();
    return 0;
  }
  if (record.mode < kGalleryModeCG || record.mode > kGalleryModeScene ||
      !InRange(record.cgPage, kGalleryCGPages) || !InRange(record.musicPage, kGalleryMusicPages) ||
      !InRange(record.scenePage, kGalleryScenePages))
    abort();
  if (WriteGalleryData(file, record) != 0) abort();
  CGalleryRecord again;
  if (ReadGalleryData(file, again) != kGalleryRead || !Same(again, record)) abort();
  return 0;
}
