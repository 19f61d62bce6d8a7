// Feeds outside bytes to the pack-archive reader as the archive "Fuzz.dat": the index loader of
// both versions, every entry's whole read, and the reader's whole and streamed reads of a member.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "foundation/file_path.h"
#include "foundation/file_reader.h"
#include "foundation/pack_archive.h"
#include "foundation/text_encoding.h"
#include "fuzz/scratch_folder.h"

namespace {

const std::string& Folder() {
  static const fuzz_support::CScratchFolder folder("velmora-archive-fuzz");
  return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string archivePath = Folder() + "/Fuzz.dat";
  fuzz_support::WriteScratchFile(archivePath,
                                 std::string_view(reinterpret_cast<const char*>(data), size));
  // Each input reuses the name Fuzz.dat, so an index kept from the last one would describe other
  // bytes.
  CPackArchive::ForgetIndexes();

  const CFilePath archive("Fuzz.dat");
  for (int version : {4, 5}) {
    CPackArchive::LoadIndex(version, archive);
    CPackArchive::Index index;
    if (!CPackArchive::CopyIndex(version, archive.GetLowerName(), index)) continue;
    CPackKeystream keystream;
    // One keystream, made for the name a.txt, serves every entry whatever its own name; the read's
    // result is ignored, so wrongly decoded bytes do not matter.
    BuildPackKeystream(version, "a.txt", GetPackScramble(version), keystream);
    int entries = 0;
    for (const auto& [key, entry] : index) {
      // Bounds the work per version: the seventeenth entry ends the loop.
      if (++entries > 16) break;
      FILE* stream = std::fopen(archivePath.c_str(), "rb");
      if (stream == nullptr) abort();
      std::unique_ptr<char[]> bytes;
      CPackArchive::ReadEntry(stream, size, entry, keystream, bytes);
      std::fclose(stream);
    }
  }

  for (const char* member : {"Fuzz\\a.txt", "Fuzz\\B.bin"}) {
    CFileReader reader;
    // A whole read must leave a zero byte just past the data, at index GetSize().
    if (reader.Open(CFilePath(member), false) == 0 && reader.GetData()[reader.GetSize()] != '\0')
      abort();
    if (reader.OpenStream(CFilePath(member), "rb", false) == 0) {
      char buffer[700];
      while (reader.ReadStream(buffer, sizeof buffer) != 0) {
      }
      // The stream has been read until it gave nothing; moving and reading again exercises seeking
      // after that, and no result is checked.
      reader.SeekStream(-3, 2);
      reader.ReadStream(buffer, sizeof buffer);
      reader.SeekStream(1, 0);
      // The buffer holds 700 bytes, so the condition is false and 700 are asked for.
      reader.ReadStream(buffer, 2000 < sizeof buffer ? 2000 : sizeof buffer);
    }
  }
  return 0;
}
