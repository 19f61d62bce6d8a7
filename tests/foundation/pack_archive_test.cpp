#include "foundation/pack_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lzss.h"
#include "foundation/md5.h"
#include "foundation/text_encoding.h"
#include "tests/support/temporary_folder.h"
#include "tools/pack_writer/pack_writer.h"

namespace {

namespace fs = std::filesystem;

std::string Text(size_t size) {
  std::string text;
  while (text.size() < size) text += "line " + std::to_string(text.size() % 97) + "\r\n";
  text.resize(size);
  return text;
}

uint32_t WordAt(const std::string& bytes, size_t at) {
  uint32_t word;
  std::memcpy(&word, bytes.data() + at, 4);
  return word;
}

void SetWordAt(std::string& bytes, size_t at, uint32_t word) {
  std::memcpy(bytes.data() + at, &word, 4);
}

// Rewrites one field of an entry (a byte offset inside the 32-byte entry) of an archive image.
void PatchEntry(std::string& archive, int version, size_t entry, size_t field, uint32_t value) {
  const CPackScramble parameters = GetPackScramble(version);
  const size_t at = 20 + WordAt(archive, 12) + entry * kPackEntrySize;
  auto* bytes = reinterpret_cast<unsigned char*>(archive.data() + at);
  UnscrambleWords(bytes, kPackEntrySize, parameters.entryKey, parameters);
  std::memcpy(bytes + field, &value, 4);
  ScrambleWords(bytes, kPackEntrySize, parameters.entryKey, parameters);
}

class PackArchiveTest : public testing::Test {
 protected:
  void SetUp() override { SetBaseDirectory(ShiftJisFromUtf8(m_folder.Path().string() + "/")); }
  void TearDown() override { SetBaseDirectory(""); }

  void Write(const std::string& file, const std::string& bytes) { m_folder.Write(file, bytes); }
  std::string Read(const std::string& file) { return m_folder.Read(file); }
  // An archive image with members a.txt (compressed), b.bin and c.bin (plain).
  static std::string Image(int version, const std::string& storedName) {
    CPackWriter writer(version);
    writer.AddMember("a.txt", Text(4000), true);
    writer.AddMember("b.bin", "plain bytes", false);
    writer.AddMember("c.bin", Text(1500), false);
    return writer.Build(storedName);
  }

  test_support::CTemporaryFolder m_folder{"velmora-pack"};
};

// Each way an index can be unreadable gives its loader code; failures before the entry count leave
// nothing cached, later ones keep the entries read so far.
TEST_F(PackArchiveTest, LoaderCodes) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
    int code;
    int cachedEntries;  // -1: not cached
  };
  const Case cases[] = {
      {"Good", [](std::string a) { return a; }, 0, 3},
      {"Tiny", [](std::string a) { return a.substr(0, 5); }, 2, -1},
      {"Magic", [](std::string a) { return a.replace(7, 1, "X"); }, 3, -1},
      {"NoVersion", [](std::string a) { return a.substr(0, 10); }, 4, -1},
      {"Version4",
       [](std::string a) {
         SetWordAt(a, 8, 4);
         return a;
       },
       5, -1},
      {"NoLength", [](std::string a) { return a.substr(0, 14); }, 6, -1},
      {"LongName",
       [](std::string a) {
         SetWordAt(a, 12, 300);
         return a;
       },
       6, -1},
      {"CutName", [](std::string a) { return a.substr(0, 18); }, 7, -1},
      {"NoCount", [](std::string a) { return a.substr(0, 16 + WordAt(a, 12)); }, 9, 0},
      {"CutEntries", [](std::string a) { return a.substr(0, 20 + WordAt(a, 12) + 40); }, 10, 1},
      {"HugeCount",
       [](std::string a) {
         SetWordAt(a, 16 + WordAt(a, 12), 0xFFFFFFFFu);
         return a;
       },
       10, -2},
  };
  for (const Case& c : cases) {
    const std::string file = std::string(c.name) + ".dat";
    Write(file, c.damage(Image(5, file)));
    const CFilePath archive(file);
    EXPECT_EQ(CPackArchive::LoadIndexV5(archive), c.code) << c.name;
    CPackArchive::Index index;
    const bool cached = CPackArchive::CopyIndex(5, archive.GetLowerName(), index);
    EXPECT_EQ(cached, c.cachedEntries != -1) << c.name;
    if (c.cachedEntries >= 0) {
      EXPECT_EQ(int(index.size()), c.cachedEntries) << c.name;
    }
  }
  EXPECT_EQ(CPackArchive::LoadIndexV5(CFilePath("Missing.dat")), 1);
  // A renamed archive no longer matches its stored name.
  Write("Renamed.dat", Image(5, "Original.dat"));
  EXPECT_EQ(CPackArchive::LoadIndexV5(CFilePath("Renamed.dat")), 8);
  EXPECT_EQ(CPackArchive::LoadIndexV4(CFilePath("Good.dat")), 5);
}

// Entries are checked against the archive before anything is read: an entry outside the file, a
// compressed size that cannot expand to its original size, or compressed data cut short give 5,
// never a read outside the data. The other members stay readable.
TEST_F(PackArchiveTest, DamagedEntriesAreReadErrors) {
  struct Case {
    const char* name;
    size_t entry;  // 0 a.txt (compressed), 1 b.bin (plain)
    size_t field;
    uint32_t value;
    int stream;  // OpenMemberStream of the damaged member
  };
  constexpr Case kCases[] = {
      {"Offset", 1, 16, 0xFFFFFF00u, 5},
      {"Stored", 1, 20, 0x7FFFFFFFu, 5},  // sizes that differ make it a compressed member
      {"Original", 0, 24, 0xFFFFFFF0u, 5},
      {"ShortData", 0, 20, 2, -1},
  };
  const char* members[] = {"a.txt", "b.bin"};
  for (const Case& c : kCases) {
    std::string image = Image(5, std::string(c.name) + ".dat");
    PatchEntry(image, 5, c.entry, c.field, c.value);
    Write(std::string(c.name) + ".dat", image);
    for (size_t member = 0; member < 2; ++member) {
      const CFilePath path(std::string(c.name) + "\\" + members[member]);
      std::unique_ptr<char[]> data;
      unsigned size = 0;
      EXPECT_EQ(CPackArchive::ReadMemberV5(path, data, size), member == c.entry ? 5 : 0)
          << c.name << " " << members[member];
    }
    if (c.stream < 0) continue;
    FILE* stream = nullptr;
    unsigned base = 0, size = 0;
    bool scrambled = false;
    std::unique_ptr<char[]> expanded;
    const CFilePath path(std::string(c.name) + "\\" + members[c.entry]);
    EXPECT_EQ(CPackArchive::OpenMemberStreamV5(path, stream, base, size, scrambled, expanded),
              c.stream)
        << c.name;
    if (stream != nullptr) fclose(stream);
  }
}

// An archive without entries loads and answers "no such member"; so does an empty member name.
TEST_F(PackArchiveTest, EmptyArchiveAndEmptyName) {
  Write("Empty.dat", CPackWriter(4).Build("Empty.dat"));
  std::unique_ptr<char[]> data;
  unsigned size = 0;
  EXPECT_EQ(CPackArchive::ReadMemberV4(CFilePath("Empty\\a.txt"), data, size), 3);
  EXPECT_EQ(CPackArchive::FindMemberV4(CFilePath("Empty\\a.txt")), 768);
  EXPECT_EQ(CPackArchive::FindMemberV5(CFilePath("Empty\\a.txt")), 256 + 5);
  Write("Named.dat", Image(5, "Named.dat"));
  EXPECT_EQ(CPackArchive::ReadMemberV5(CFilePath("Named\\"), data, size), 3);
}

// A member is keyed by the MD5 of its name with only single-byte letters lower-cased: the trail
// byte 'A' of a double-byte character stays as it is.
TEST_F(PackArchiveTest, DoubleByteNamesKeepTheirTrailBytes) {
  const std::string name = "\x83\x41.TXT";  // ア.TXT
  CPackWriter writer(5);
  writer.AddMember(name, "katakana", true);
  writer.AddMember("\x95\x5C.dat", "hyou", false);  // a trail byte '\'
  Write("Kana.dat", writer.Build("Kana.dat"));
  CPackArchive::Index index;
  ASSERT_EQ(CPackArchive::FindMemberV5(CFilePath("Kana\\\x83\x41.txt")), 0);
  ASSERT_TRUE(CPackArchive::CopyIndex(5, CFilePath("Kana.dat").GetLowerName(), index));
  CMd5 md5;
  md5.HashString("\x83\x41.txt");
  unsigned char digest[16];
  md5.GetDigest(digest);
  EXPECT_EQ(index.count(DigestToHex(digest)), 1u);
  EXPECT_EQ(CPackArchive::FindMemberV5(CFilePath("Kana\\\x83\x61.txt")), 768);
  std::unique_ptr<char[]> data;
  unsigned size = 0;
  ASSERT_EQ(CPackArchive::ReadMemberV5(CFilePath("Kana\\\x95\x5C.DAT"), data, size), 0);
  EXPECT_EQ(std::string(data.get(), size), "hyou");
}

// Only the head is scrambled: a stored member differs from its bytes in the first 1024 and equals
// them after; one shorter than the head is scrambled to its end. The version-5 keystream begins
// with the digest of the reversed name, the version-4 one continues the context of the key.
TEST_F(PackArchiveTest, OnlyTheHeadIsScrambled) {
  for (int version : {4, 5}) {
    const std::string file = "Head" + std::to_string(version) + ".dat";
    const std::string image = Image(version, file);
    const std::string plain = Text(1500);
    const size_t at = image.find(image.substr(image.size() - (1500 - kPackHeadLength)));
    ASSERT_EQ(image.size() - at, 1500 - kPackHeadLength);
    const std::string stored = image.substr(image.size() - 1500);
    EXPECT_EQ(stored.substr(kPackHeadLength), plain.substr(kPackHeadLength));
    size_t same = 0;
    for (size_t i = 0; i < kPackHeadLength; ++i) same += stored[i] == plain[i];
    EXPECT_LT(same, 16u) << version;
    EXPECT_EQ(image.find("plain bytes"), std::string::npos) << version;
  }
  CPackKeystream keystream;
  BuildPackKeystream(5, "font.def", GetPackScramble(5), keystream);
  unsigned char digest[16];
  CMd5 reversed;
  reversed.HashString("fed.tnof");
  reversed.GetDigest(digest);
  EXPECT_EQ(std::memcmp(keystream.bytes, digest, 16), 0);
  BuildPackKeystream(4, "font.def", GetPackScramble(4), keystream);
  CMd5 chained;
  chained.HashString("font.def");
  const unsigned char message = GetPackScramble(4).message;
  chained.HashBytes(&message, 1);
  chained.GetDigest(digest);
  EXPECT_EQ(std::memcmp(keystream.bytes, digest, 16), 0);
}

// The index is read once: later reads find the member by the cache, and no archive file stays
// open, so removing the file makes a read fail to open while the lookup still succeeds.
TEST_F(PackArchiveTest, IndexIsCachedAndFilesAreNotKeptOpen) {
  Write("Cached.dat", Image(5, "Cached.dat"));
  std::unique_ptr<char[]> data;
  unsigned size = 0;
  ASSERT_EQ(CPackArchive::ReadMemberV5(CFilePath("Cached\\A.TXT"), data, size), 0);
  EXPECT_EQ(std::string(data.get(), size), Text(4000));
  fs::remove(m_folder.Path() / "Cached.dat");
  EXPECT_EQ(CPackArchive::FindMemberV5(CFilePath("Cached\\a.txt")), 0);
  EXPECT_EQ(CPackArchive::ReadMemberV5(CFilePath("Cached\\a.txt"), data, size), 4);
}

// Another set of scrambling parameters makes another format: the reader follows once it is told.
TEST_F(PackArchiveTest, ScramblingParametersCanBeReplaced) {
  const CPackScramble shipped = GetPackScramble(5);
  CPackScramble other = shipped;
  other.nameKey ^= 0x01010101u;
  other.entryKey += 12345;
  other.rotateLeft = !other.rotateLeft;
  CPackWriter writer(5, other);
  writer.AddMember("x.txt", Text(3000), true);
  Write("Other.dat", writer.Build("Other.dat"));
  EXPECT_EQ(CPackArchive::LoadIndexV5(CFilePath("Other.dat")), 8);
  SetPackScramble(5, other);
  std::unique_ptr<char[]> data;
  unsigned size = 0;
  const int result = CPackArchive::ReadMemberV5(CFilePath("Other\\x.txt"), data, size);
  SetPackScramble(5, shipped);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(std::string(data.get(), size), Text(3000));
}

// The tool packs the files of a folder, not its subfolders; streamed kinds (known by their
// first bytes or their extension) are stored plain so a stream can read them, the rest compressed.
TEST_F(PackArchiveTest, PacksAFolder) {
  const fs::path folder = m_folder.Path() / "Image";
  fs::create_directories(folder / "Sub");
  std::ofstream(folder / "Title.png", std::ios::binary) << "\x89PNG\r\n\x1A\n" + Text(2000);
  std::ofstream(folder / "Loop.ogg", std::ios::binary) << Text(2000);
  std::ofstream(folder / "Layout.txt", std::ios::binary) << Text(2000);
  std::ofstream(folder / "Sub" / "Inner.txt", std::ios::binary) << "inner";

  const CPackFolderReport report =
      PackFolder(folder.string() + "/", 5, ArchivePathForFolder(folder.string() + "/"));
  EXPECT_EQ(report.packed, (std::vector<std::string>{"Layout.txt", "Loop.ogg", "Title.png"}));
  EXPECT_EQ(report.skipped, std::vector<std::string>{"Sub"});

  const std::string image = Read("Image.dat");
  ASSERT_FALSE(image.empty());
  EXPECT_LT(image.size(), 2 * 2000 + 2000 / 2);  // the text member is compressed
  std::unique_ptr<char[]> data;
  unsigned size = 0;
  ASSERT_EQ(CPackArchive::ReadMemberV5(CFilePath("image\\layout.TXT"), data, size), 0);
  EXPECT_EQ(std::string(data.get(), size), Text(2000));
  for (const char* streamed : {"Image\\Title.png", "Image\\Loop.ogg"}) {
    FILE* stream = nullptr;
    unsigned base = 0;
    bool scrambled = false;
    std::unique_ptr<char[]> expanded;
    ASSERT_EQ(CPackArchive::OpenMemberStreamV5(CFilePath(streamed), stream, base, size, scrambled,
                                               expanded),
              0);
    ASSERT_NE(stream, nullptr) << streamed;  // stored, so read in place
    fclose(stream);
    CPackArchive::Index index;
    ASSERT_TRUE(CPackArchive::CopyIndex(5, CFilePath("Image.dat").GetLowerName(), index));
    unsigned char digest[16];
    std::string lower = CFilePath(streamed).GetFileName();
    ToLowerSjis(lower);
    PackMemberDigest(lower, digest);
    const CPackEntry& entry = index.at(DigestToHex(digest));
    EXPECT_EQ(entry.storedSize, entry.originalSize) << streamed;
  }
  EXPECT_THROW(
      PackFolder((m_folder.Path() / "Missing").string(), 5, (m_folder.Path() / "x.dat").string()),
      CPackWriterError);
  CPackWriter writer(4);
  writer.AddMember("Font.def", "x", true);
  EXPECT_THROW(writer.AddMember("font.DEF", "y", true), CPackWriterError);
  EXPECT_THROW(writer.AddMember("", "y", true), CPackWriterError);
  EXPECT_THROW(writer.Build(std::string(256, 'n')), CPackWriterError);
  EXPECT_THROW(CPackWriter(6), CPackWriterError);
}

}  // namespace
