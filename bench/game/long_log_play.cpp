/*
 * Builds a play's log by writing its stored form to memory and loading that, and does plain POSIX
 * file work whose failures return false or end the program.
 */
#include "bench/game/long_log_play.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "game/data/play_data.h"

namespace bench_plays {

void FillLog(CPlayData& play, int entries) {
  CSerialStream stored(true);
  uint32_t version = 100;
  uint32_t count = static_cast<uint32_t>(entries);
  // The order of transfers is the layout the log reads back: version, count, then five integers
  // and a text per entry.
  stored.Transfer(version);
  stored.Transfer(count);
  for (int i = 0; i < entries; ++i) {
    // Entry 2 gets 120 third and 172 last, 52 apart.
    int32_t fields[5] = {101, 26, i * 60, 690, i * 60 + 52};
    for (int32_t& field : fields) stored.Transfer(field);
    std::string text = "The rain had stopped by the time she reached the station, line " +
                       std::to_string(i) + ".";
    stored.TransferString(text);
  }
  CSerialStream reading(false);
  reading.LoadFromBytes(stored.GetBytes().data(), stored.GetBytes().size(), CFilePath("log"));
  reading.Serialize(play.GetLog());
}

bool WriteSafelyAndReadBack(const std::string& bytes, const std::string& target,
                            std::vector<char>& back) {
  // Beside the target, so the rename stays within one file system.
  const std::string temporary = target + ".tmp";
  const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return false;
  const bool written = write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // Flushing before the rename keeps the target's name from pointing at bytes not yet on disk.
  if (!written || fsync(out) != 0 || close(out) != 0 || rename(temporary.c_str(), target.c_str()) != 0)
    return false;
  const int in = open(target.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (in < 0 || fstat(in, &info) != 0) return false;
  back.resize(static_cast<size_t>(info.st_size));
  // The :: is needed: the variable read already hides the function in its own initializer.
  const bool read = ::read(in, back.data(), back.size()) == info.st_size;
  close(in);
  return read;
}

std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (in < 0 || fstat(in, &info) != 0) std::abort();
  bytes.resize(static_cast<size_t>(info.st_size));
  // A short read also aborts, so callers never get partial bytes.
  if (read(in, bytes.data(), bytes.size()) != info.st_size) std::abort();
  close(in);
  return bytes;
}

}  // namespace bench_plays
