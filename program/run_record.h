#pragma once
// The record of a run: what made its frames and what they showed, so that the run can be played
// again headless and compared frame by frame. It holds the clock readings the engine took, in
// order (microseconds; the frame pacer's readings are left out), the player's input messages
// with the frame whose message pump took them, the seed of the C run-time generator, where the
// decors' instance count started, and one hash of the presented picture per frame.
//
// The file is text, one entry a line:
//   velmora-record 1
//   seed <unsigned>
//   instance <unsigned>                        (optional: 1 when missing)
//   clock <microseconds>                       (each reading, in order)
//   input <frame> <message> <wParam> <lParam>  (frames not decreasing)
//   hash <frame> <16 hex digits>               (frames 1, 2, 3, ... in order)
//   closed                                     (optional: the run ended by itself after its
//                                               last frame; missing: its frame count stopped it)
//   end
// Anything else, or a file that stops before "end", is a damaged record.

#include <cstdint>
#include <string>
#include <vector>

struct CRecordedInput {
  int frame = 0;
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  friend bool operator==(const CRecordedInput&, const CRecordedInput&) = default;
};

class CRunRecord {
 public:
  unsigned seed = 0;
  uint32_t firstInstanceNumber = 1;
  std::vector<uint64_t> clockReadings;
  std::vector<CRecordedInput> inputs;
  std::vector<uint64_t> frameHashes;
  // The run ended by itself (the game or its window closed) after its last frame, rather than
  // being stopped there by its frame count: a replay must end there by itself too.
  bool closed = false;

  int GetFrameCount() const { return static_cast<int>(frameHashes.size()); }

  std::string Format() const;
  // False with the reason (the line and what is wrong) when the text is not a whole record.
  bool Parse(const std::string& text, std::string& error);
  // The file at the OS path: false with the reason when it cannot be read or written, or when
  // it is damaged.
  bool Load(const std::string& osPath, std::string& error);
  bool Save(const std::string& osPath, std::string& error) const;
};

// A frame hash as 16 hex digits.
std::string FormatFrameHash(uint64_t hash);
