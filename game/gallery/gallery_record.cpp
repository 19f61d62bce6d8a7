/*
 * Stores the gallery's last mode and pages as a small fixed-layout file and reads them back.
 * Reader and writer pass the same fields through CSerialStream in the same order, so a change in
 * one must be made in the other. The reader works on a local record and hands it over only after
 * every check has passed.
 */
#include "game/gallery/gallery_record.h"

#include <cstring>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/serial_stream.h"

namespace {

constexpr char kGalleryRecordMagic[8] = {'G', 'A', 'L', 'L', 'E', 'R', 'Y', ' '};
constexpr std::uint32_t kGalleryRecordVersion = 100;
constexpr int kRecordBytes = 28;

// The value when it is one of count pages, else the first page.
std::int32_t HeldPage(std::int32_t page, int count) { return page >= 0 && page < count ? page : 0; }

}  // namespace

int ReadGalleryData(const CFilePath& file, CGalleryRecord& record) {
  CSerialStream stream(false);
  if (stream.LoadFromFile(file, true) != 0) return kGalleryUnreadable;
  CGalleryRecord read;
  try {
    char magic[sizeof kGalleryRecordMagic];
    stream.TransferBytes(magic, sizeof magic);
    if (std::memcmp(magic, kGalleryRecordMagic, sizeof kGalleryRecordMagic) != 0)
      return kGalleryWrongMagic;
    std::uint32_t version = 0;
    stream.Transfer(version);
    // Older versions pass too and are read with this same field order.
    if (version > kGalleryRecordVersion) return kGalleryNewerVersion;
    stream.Transfer(read.mode);
    stream.Transfer(read.cgPage);
    stream.Transfer(read.musicPage);
    stream.Transfer(read.scenePage);
  } catch (const CException_IO&) {
    // A short record is refused like a damaged one: the gallery opens with its start values.
    return kGalleryTruncated;
  }
  if (read.mode < kGalleryModeCG || read.mode > kGalleryModeScene) read.mode = kGalleryModeCG;
  // With nine CG pages, 8 stays as it is, while 9 or -1 becomes 0.
  read.cgPage = HeldPage(read.cgPage, kGalleryCGPages);
  read.musicPage = HeldPage(read.musicPage, kGalleryMusicPages);
  read.scenePage = HeldPage(read.scenePage, kGalleryScenePages);
  record = read;
  return kGalleryRead;
}

int WriteGalleryData(const CFilePath& file, const CGalleryRecord& record) {
  CSerialStream stream(true);
  stream.WriteBytes(kGalleryRecordMagic, sizeof kGalleryRecordMagic);
  std::uint32_t version = kGalleryRecordVersion;
  stream.Transfer(version);
  // Transfer also serves reading and so needs a variable it may change; the copy keeps the
  // caller's record const.
  CGalleryRecord written = record;
  stream.Transfer(written.mode);
  stream.Transfer(written.cgPage);
  stream.Transfer(written.musicPage);
  stream.Transfer(written.scenePage);
  // 8 + 5 * 4 = 28.
  static_assert(sizeof kGalleryRecordMagic + 5 * sizeof(std::int32_t) == kRecordBytes);
  return stream.SaveToFile(file);
}
