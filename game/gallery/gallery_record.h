#pragma once
// The gallery record "UserData/Gallery.dat": the mode the gallery last showed and the page of
// each mode, so that the next visit opens where the player left. 28 bytes: the eight ASCII bytes
// "GALLERY " (no terminator), then five 32-bit little-endian integers: the version (100), the mode
// (1 CG, 2 music, 3 scene), the CG page, the music page and the scene page.

#include <cstdint>

class CFilePath;

// Pages of each mode: nine of twenty CG panels, three of eighteen pieces, one of scenes.
inline constexpr int kGalleryCGPages = 9;
inline constexpr int kGalleryMusicPages = 3;
inline constexpr int kGalleryScenePages = 1;

inline constexpr int kGalleryModeCG = 1;
inline constexpr int kGalleryModeMusic = 2;
inline constexpr int kGalleryModeScene = 3;

struct CGalleryRecord {
  std::int32_t mode = kGalleryModeCG;
  std::int32_t cgPage = 0;
  std::int32_t musicPage = 0;
  std::int32_t scenePage = 0;
};

// ReadGalleryData's answers.
enum EGalleryReadResult : int {
  kGalleryRead = 0,
  kGalleryUnreadable = 1,  // missing, or the reader's failure
  kGalleryWrongMagic = 2,
  kGalleryNewerVersion = 3,  // a version above 100 (up to 100 is read)
  kGalleryTruncated = 4,     // shorter than its 28 bytes
};

// Reads the record into `record`; on any failure `record` is left as it was. Values outside
// their ranges are held to them: a mode other than 1..3 becomes CG, a page outside its mode's
// pages becomes the first.
int ReadGalleryData(const CFilePath& file, CGalleryRecord& record);

// Writes the 28 bytes with the crash-safe write (a failure keeps the earlier file and shows the
// save-error box); the writer's result, 0 when written.
int WriteGalleryData(const CFilePath& file, const CGalleryRecord& record);
