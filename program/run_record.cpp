/*
 * Writes a recorded run as text and reads it back. Format puts out a version header, one line per
 * entry and a closing "end"; Parse takes the lines one by one, finds each entry's reader in a
 * table by its first word and stops at the first fault with its line number. The readers share a
 * CRecordReading, which holds what a single line cannot tell: what has been seen, how much of a
 * carried file is due and how many inputs the current frame has. Checks that span the whole record
 * wait until the last line. Load and Save put the file around these two.
 */
#include "program/run_record.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_set>

#include "foundation/file_system.h"
#include "platform/picture_hash.h"
#include "platform/window_messages.h"

namespace {

// The trailing space is part of the header: the version number follows it directly, both where
// Format writes it and where Parse compares the line.
constexpr const char* kHeader = "velmora-record ";
constexpr const char* kEnd = "end";
constexpr const char* kClosed = "closed";

// The messages an input may have in a record. WM_IME_COMPOSITION belongs here too, although it is
// stored as a "composition" line with its text and ReadInput refuses it. Taking a message out
// makes records that hold it unreadable.
constexpr uint32_t kInputMessages[] = {
    platform::WM_ACTIVATE,
    platform::WM_ACTIVATEAPP,
    platform::WM_KEYDOWN,
    platform::WM_KEYUP,
    platform::WM_CHAR,
    platform::WM_SYSKEYDOWN,
    platform::WM_SYSKEYUP,
    platform::WM_MOUSEMOVE,
    platform::WM_LBUTTONDOWN,
    platform::WM_LBUTTONUP,
    platform::WM_LBUTTONDBLCLK,
    platform::WM_RBUTTONDOWN,
    platform::WM_RBUTTONUP,
    platform::WM_RBUTTONDBLCLK,
    platform::WM_MBUTTONDOWN,
    platform::WM_MBUTTONUP,
    platform::WM_MBUTTONDBLCLK,
    platform::WM_MOUSEWHEEL,
    platform::WM_IME_STARTCOMPOSITION,
    platform::WM_IME_COMPOSITION,
};

std::string HexOf(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // Without the cast a byte from 0x80 up could be a negative char, and the shift would index
    // before the table. As unsigned, 0xC3 gives 12 and 3, so "c3".
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

// The bytes an even number of hex digits, at least two, spell, at most maxBytes of them: null, or
// the rule the word breaks.
const char* ReadHexWord(const std::string& word, std::string& out, size_t maxBytes) {
  // The phrases returned here and below are worded to follow "with", as the carried-file readers
  // put them into their messages.
  if (word.empty()) return "no hex digits";
  if (!std::all_of(word.begin(), word.end(),
                   [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
    return "a character that is no hex digit";
  if (word.size() % 2 != 0) return "an odd number of hex digits";
  // Two digits make a byte, and the length is checked before anything is decoded; out is untouched
  // until all the checks have passed.
  if (word.size() > 2 * maxBytes) return "more bytes than a line holds";
  out.clear();
  // stoi cannot throw here, since each pair is known to be two hex digits: "2f" becomes 47, the
  // character '/'.
  for (size_t i = 0; i < word.size(); i += 2)
    out += static_cast<char>(std::stoi(word.substr(i, 2), nullptr, 16));
  return nullptr;
}

// For callers that report a fault in their own words and need no more than whether the word was
// good.
bool ReadHexBytes(const std::string& word, std::string& out,
                  size_t maxBytes = kMaxRecordedResultBytes) {
  return ReadHexWord(word, out, maxBytes) == nullptr;
}

// The next line without its line feed, up to kMaxRecordLineBytes bytes; false at the end of the
// stream, with tooLong set when the line goes on past the limit.
bool ReadLine(std::istream& lines, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  char c = 0;
  bool any = false;
  // Reads byte by byte instead of with getline, so an endless line costs no more memory than the
  // limit.
  while (lines.get(c)) {
    any = true;
    if (c == '\n') return true;
    // The line feed is tested first, so a line of exactly the limit passes; one more byte sets
    // tooLong. The rest of such a line stays unread, so the caller has to stop there.
    if (line.size() == kMaxRecordLineBytes) {
      tooLong = true;
      return true;
    }
    line.push_back(c);
  }
  // A last line without a line feed still counts as a line; the call after it reads nothing and
  // gives false.
  return any;
}

// Reads the whole of a word as an unsigned or signed decimal, or as hex digits.
bool ReadUnsigned(const std::string& word, uint64_t& out) {
  // strtoull takes a sign and would turn "-1" into 18446744073709551615, so signs are refused
  // first. Twenty digits are the length of the largest 64-bit value.
  if (word.empty() || word.size() > 20 || word[0] == '-' || word[0] == '+') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old error would
  // otherwise be taken for this word's.
  errno = 0;
  out = std::strtoull(word.c_str(), &end, 10);
  // errno catches a twenty-digit number that is too large, and the end pointer catches trailing
  // characters as in "12x".
  return errno == 0 && *end == '\0';
}

bool ReadSigned(const std::string& word, int64_t& out) {
  // Twenty characters hold the longest value, the minus sign and nineteen digits of
  // -9223372036854775808; a longer run of digits is left to the errno test.
  if (word.empty() || word.size() > 20) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(word.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

bool ReadHash(const std::string& word, uint64_t& out) {
  // Exactly sixteen digits, as FormatFrameHash writes them with leading zeros; they fill 64 bits,
  // so the conversion cannot overflow.
  if (word.size() != 16) return false;
  for (char c : word) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  out = std::strtoull(word.c_str(), nullptr, 16);
  return true;
}

// The answers' names in the record, in the order of platform::MessageBoxAnswer.
constexpr const char* kBoxAnswerNames[] = {"ok", "cancel", "yes", "no", "retry"};

// The dialog actions' names in the record, in the order of EDialogAction.
constexpr const char* kDialogActionNames[] = {"press", "type", "scroll", "choose", "slide", "page"};

// "dialog <n> <action> <page> <control> [<value>]" into the list: false when a word is bad, the
// value missing or extra, or the dialog number goes back.
bool ParseDialogAction(const std::vector<std::string>& words,
                       std::vector<CRecordedDialogAction>& actions) {
  CRecordedDialogAction done;
  int64_t dialog = 0, page = 0, control = 0;
  // The position of the name in the table becomes the enum value below, so the table and
  // EDialogAction must keep the same order. Words 1 to 4 are there because the entry table asks
  // for at least five.
  const auto* name =
      std::find(std::begin(kDialogActionNames), std::end(kDialogActionNames), words[2]);
  // The numbers are read as 64 bits and checked against the int range before the casts below; a
  // page may also be -1.
  if (name == std::end(kDialogActionNames) || !ReadSigned(words[1], dialog) || dialog < 0 ||
      dialog > INT32_MAX || !ReadSigned(words[3], page) || page < -1 || page > INT32_MAX ||
      !ReadSigned(words[4], control) || control < INT32_MIN || control > INT32_MAX)
    return false;
  done.dialog = static_cast<int>(dialog);
  done.action = static_cast<EDialogAction>(name - std::begin(kDialogActionNames));
  done.page = static_cast<int>(page);
  done.control = static_cast<int>(control);
  const bool valued = done.action != EDialogAction::kPress && done.action != EDialogAction::kPage;
  // "dialog 0 press -1 12" has five words, while "dialog 0 slide 2 7 40" needs its sixth. This
  // test must come before words[5] is touched.
  if (words.size() != (valued ? 6u : 5u)) return false;
  // Text travels as hex, so spaces and line feeds in it cannot split the line. The "-" is needed
  // because an empty word would vanish when the line is split; it leaves done.text empty.
  if (done.action == EDialogAction::kType) {
    // An edit emptied is "-".
    if (words[5] != "-" && !ReadHexBytes(words[5], done.text)) return false;
  } else if (valued) {
    int64_t value = 0;
    if (!ReadSigned(words[5], value) || value < INT32_MIN || value > INT32_MAX) return false;
    done.value = static_cast<int>(value);
  }
  // The same number may repeat, since one dialog can have several actions, and numbers may be
  // skipped: 0, 0, 2 is accepted, but a 1 after that is refused.
  if (!actions.empty() && done.dialog < actions.back().dialog) return false;
  actions.push_back(done);
  return true;
}

// A 32-bit unsigned entry that may stand once in a record.
bool ReadOnce32(const std::string& word, bool& seen, uint32_t& out) {
  uint64_t value = 0;
  // A second entry is refused even when it repeats the same value.
  if (seen || !ReadUnsigned(word, value) || value > UINT32_MAX) return false;
  out = static_cast<uint32_t>(value);
  seen = true;
  return true;
}

// The words of a line, split at single spaces.
std::vector<std::string> Words(const std::string& line) {
  // The stream skips whitespace, so a blank line gives no words at all and FindField refuses it.
  std::vector<std::string> words;
  std::istringstream stream(line);
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

// A record as far as it has been read: the entries that may stand once, and whether its end came.
struct CRecordReading {
  CRunRecord& record;
  // Separate marks are needed because 0 is an accepted seed and instance number, so the value
  // alone cannot show whether its line came.
  bool seedSeen = false;
  bool instanceSeen = false;
  bool ended = false;
  // The bytes the last carried file still lacks: only its data lines may come until they came.
  uint64_t missingBytes = 0;
  // The paths of the files carried so far.
  std::unordered_set<std::string> carriedPaths{};
  // The inputs and compositions read so far of the last one's frame.
  size_t frameInputs = 0;
};

// Each entry's reader takes the line's words into the record: an empty answer, or what is wrong
// with the line.
using CFieldReader = std::string (*)(const std::vector<std::string>& words,
                                     CRecordReading& reading);

std::string ReadEnd(const std::vector<std::string>&, CRecordReading& reading) {
  // From here on Parse refuses any further line, even a blank one; without this mark it reports
  // the record as cut short.
  reading.ended = true;
  return {};
}

// A mark that may stand once in a record: set, or what is wrong with a second one.
std::string SetOnce(bool& mark, const char* second) {
  if (mark) return second;
  mark = true;
  return {};
}

std::string ReadClosed(const std::vector<std::string>&, CRecordReading& reading) {
  return SetOnce(reading.record.closed, "a second closed");
}

std::string ReadEnded(const std::vector<std::string>& words, CRecordReading& reading) {
  uint64_t frame = 0;
  // The field is its own mark for a second entry: 0 means that no end was asked, which is why
  // frame 0 is refused. Whether the frame fits the run can be told only after all hashes are read,
  // so Parse checks that last.
  if (reading.record.endAskedFrame != 0 || !ReadUnsigned(words[1], frame) || frame == 0 ||
      frame > INT32_MAX)
    return "a bad or second ended";
  reading.record.endAskedFrame = static_cast<int>(frame);
  return {};
}

std::string ReadSeed(const std::vector<std::string>& words, CRecordReading& reading) {
  if (!ReadOnce32(words[1], reading.seedSeen, reading.record.seed)) return "a bad or second seed";
  return {};
}

std::string ReadInstance(const std::vector<std::string>& words, CRecordReading& reading) {
  if (!ReadOnce32(words[1], reading.instanceSeen, reading.record.firstInstanceNumber))
    return "a bad or second instance count";
  return {};
}

// An unsigned number of at most max onto the list: false when the word is no such number.
template <typename T>
bool AppendUnsigned(const std::string& word, uint64_t max, std::vector<T>& list) {
  uint64_t value = 0;
  // The limit is checked before the cast to the list's type, which would otherwise cut a large
  // number down silently.
  if (!ReadUnsigned(word, value) || value > max) return false;
  list.push_back(static_cast<T>(value));
  return true;
}

std::string ReadClock(const std::vector<std::string>& words, CRecordReading& reading) {
  if (!AppendUnsigned(words[1], UINT64_MAX, reading.record.clockReadings))
    return "a bad clock reading";
  return {};
}

std::string ReadStamp(const std::vector<std::string>& words, CRecordReading& reading) {
  if (!AppendUnsigned(words[1], UINT32_MAX, reading.record.stampReadings))
    return "a bad time-stamp reading";
  return {};
}

std::string ReadCalendar(const std::vector<std::string>& words, CRecordReading& reading) {
  platform::CalendarTime time;
  // The same order in which Format writes the fields; change both together. The entry table asks
  // for exactly ten words, so words[i + 1] exists for all nine.
  int* const fields[] = {&time.year,    &time.month,   &time.day,
                         &time.weekDay, &time.yearDay, &time.hour,
                         &time.minute,  &time.second,  &time.milliseconds};
  for (size_t i = 0; i < std::size(fields); ++i) {
    uint64_t value = 0;
    if (!ReadUnsigned(words[i + 1], value) || value > 99999) return "a bad calendar reading";
    *fields[i] = static_cast<int>(value);
  }
  reading.record.calendarReadings.push_back(time);
  return {};
}

std::string ReadBox(const std::vector<std::string>& words, CRecordReading& reading) {
  // As with the dialog actions, the place in the name table is the enum value, and Format uses the
  // same table the other way round.
  const auto* name = std::find(std::begin(kBoxAnswerNames), std::end(kBoxAnswerNames), words[1]);
  if (name == std::end(kBoxAnswerNames)) return "a bad box answer";
  reading.record.boxAnswers.push_back(
      static_cast<platform::MessageBoxAnswer>(name - std::begin(kBoxAnswerNames)));
  return {};
}

std::string ReadMenu(const std::vector<std::string>& words, CRecordReading& reading) {
  if (!AppendUnsigned(words[1], INT32_MAX, reading.record.menuChoices)) return "a bad menu choice";
  return {};
}

std::string ReadDialog(const std::vector<std::string>& words, CRecordReading& reading) {
  if (!ParseDialogAction(words, reading.record.dialogActions)) return "a bad dialog action";
  return {};
}

std::string ReadUserData(const std::vector<std::string>&, CRecordReading& reading) {
  // The mark is kept apart from the list of files, so a record that carries an empty set of user
  // data differs from one that carries none.
  return SetOnce(reading.record.carriesUserData, "a second userdata");
}

std::string ReadCarriedFile(const std::vector<std::string>& words, CRecordReading& reading) {
  CRunRecord& record = reading.record;
  std::string path;
  uint64_t size = 0;
  if (!record.carriesUserData) return "a carried file before userdata";
  // The name is hex so that spaces in it do not split the line. The byte limit given here cannot
  // be reached, since the line itself is no longer than that and each byte takes two digits.
  const char* broken = ReadHexWord(words[1], path, kMaxRecordLineBytes);
  // The path rules apply to the decoded name, so this runs only when the hex was good; otherwise
  // the first reason stands.
  if (broken == nullptr) broken = BrokenInnerPathRule(path);
  if (broken != nullptr) return std::string("a carried name with ") + broken;
  if (!ReadUnsigned(words[2], size) || size > kMaxRecordBytes) return "a bad carried size";
  if (record.userFiles.size() == kMaxCarriedFiles)
    return "more than " + std::to_string(kMaxCarriedFiles) + " carried files";
  // insert reports false when the path is already in the set, so two carried files cannot share
  // one path.
  if (!reading.carriedPaths.insert(path).second) return "a second carried " + path;
  record.userFiles.push_back({path, {}});
  // Opens the count that ReadCarriedData works down. While it is above 0, Parse lets no other
  // entry through; a file of size 0 needs no data line, and the next entry may follow at once.
  reading.missingBytes = size;
  return {};
}

std::string ReadCarriedData(const std::vector<std::string>& words, CRecordReading& reading) {
  if (reading.record.userFiles.empty()) return "carried data before any file";
  std::string bytes;
  if (const char* broken = ReadHexWord(words[1], bytes, kCarriedBytesPerLine))
    return std::string("carried data with ") + broken;
  // Keeps the subtraction below from wrapping: of a 10-byte file with 6 bytes read, 4 are due and
  // a line of 5 is refused. Once nothing is due, a further data line fails here too, as it holds
  // at least one byte.
  if (bytes.size() > reading.missingBytes) return "carried bytes beyond their file";
  reading.record.userFiles.back().bytes += bytes;
  reading.missingBytes -= bytes.size();
  return {};
}

std::string ReadPointerReading(const std::vector<std::string>& words, CRecordReading& reading) {
  uint64_t frame = 0;
  int64_t x = 0, y = 0;
  if (!ReadUnsigned(words[1], frame) || frame > INT32_MAX || !ReadSigned(words[2], x) ||
      x < INT32_MIN || x > INT32_MAX || !ReadSigned(words[3], y) || y < INT32_MIN || y > INT32_MAX)
    return "a bad pointer reading";
  std::vector<CRecordedPointer>& readings = reading.record.pointerReadings;
  // Strictly rising frames, so a frame has at most one reading, unlike the inputs, of which
  // several may share a frame.
  if (!readings.empty() && static_cast<int>(frame) <= readings.back().frame)
    return "pointer readings out of frame order";
  readings.push_back({static_cast<int>(frame), static_cast<int>(x), static_cast<int>(y)});
  return {};
}

// A yes or no of the record, 1 or 0.
bool ReadYes(const std::string& word, bool& out) {
  if (word != "0" && word != "1") return false;
  out = word == "1";
  return true;
}

std::string ReadSound(const std::vector<std::string>& words, CRecordReading& reading) {
  CRecordedSound& sound = reading.record.sound;
  bool yes = false;
  // The entry table lets through 3 to 10 words, so each kind of answer checks its own count. A
  // "start" or "open" that fails here falls through to the mixer test, which refuses it.
  if ((words[1] == "start" || words[1] == "open") && words.size() == 3 && ReadYes(words[2], yes)) {
    (words[1] == "start" ? sound.starts : sound.opens).push_back(yes);
    return {};
  }
  if (words[1] == "played" && words.size() == 3) {
    int64_t played = 0;
    if (!ReadSigned(words[2], played) || played < INT32_MIN || played > INT32_MAX)
      return "a bad sound answer";
    sound.playedPositions.push_back(static_cast<int>(played));
    return {};
  }
  CRecordedMixerLine line;
  uint64_t kind = 0;
  uint64_t values[3] = {};
  // The count is tested before the later words are read. Words 2 to 4 are kind, read and
  // hasVolume, words 5 to 7 volume, minimum and maximum, and words 8 and 9 hasSwitch and switchOn,
  // as Format writes them.
  if (words[1] != "mixer" || words.size() != 10 || !ReadUnsigned(words[2], kind) ||
      kind > INT32_MAX || !ReadYes(words[3], line.read) ||
      !ReadYes(words[4], line.state.hasVolume) || !ReadYes(words[8], line.state.hasSwitch) ||
      !ReadYes(words[9], line.state.switchOn))
    return "a bad sound answer";
  // The line is built in a local and added to the record only when all its words are good, so a
  // fault leaves no half-filled mixer line.
  for (int i = 0; i < 3; ++i) {
    if (!ReadUnsigned(words[5 + i], values[i]) || values[i] > UINT32_MAX)
      return "a bad sound answer";
  }
  line.kind = static_cast<int>(kind);
  line.state.volume = static_cast<uint32_t>(values[0]);
  line.state.minimum = static_cast<uint32_t>(values[1]);
  line.state.maximum = static_cast<uint32_t>(values[2]);
  sound.mixerLines.push_back(line);
  return {};
}

std::string ReadMusic(const std::vector<std::string>& words, CRecordReading& reading) {
  CRecordedMusic& music = reading.record.music;
  std::array<double, kRecordedSpectrumBars> bars{};
  // The entry's name and "bars" come first, then one word for each bar; a shorter line would leave
  // bars at zero unnoticed.
  if (words[1] != "bars" || words.size() != 2 + bars.size()) return "a bad music reading";
  for (size_t bar = 0; bar < bars.size(); ++bar) {
    uint64_t bits = 0;
    if (!ReadHash(words[2 + bar], bits)) return "a bad music bar";
    // A level is stored as the bits of its double, so a replay gets exactly the recorded value
    // without decimal rounding: 3fe0000000000000 is 0.5.
    const double level = std::bit_cast<double>(bits);
    // Not a NaN either.
    if (!(level >= 0.0 && level <= 1.0)) return "a bad music bar";
    bars[bar] = level;
  }
  music.bars.push_back(bars);
  return {};
}

// What is wrong with an input or a composition of this frame after the inputs read so far: empty
// when it may follow them (counted among its frame's).
std::string NextInputFault(CRecordReading& reading, uint64_t frame) {
  // Works from the last stored input, so a caller must add its input right after an empty answer,
  // or the next call compares with the wrong frame.
  const std::vector<CRecordedInput>& inputs = reading.record.inputs;
  // Because frames never go back, one counter is enough. Frames 3, 3, 5 count 1, 2 and then 1
  // again; a 4 after them is refused.
  if (inputs.empty() || static_cast<int>(frame) != inputs.back().frame) {
    if (!inputs.empty() && static_cast<int>(frame) < inputs.back().frame)
      return "input out of frame order";
    reading.frameInputs = 0;
  }
  if (reading.frameInputs == kMaxInputsPerFrame)
    return "more than " + std::to_string(kMaxInputsPerFrame) + " inputs in frame " +
           std::to_string(frame);
  ++reading.frameInputs;
  return {};
}

std::string ReadInput(const std::vector<std::string>& words, CRecordReading& reading) {
  uint64_t frame = 0, message = 0, wParam = 0;
  int64_t lParam = 0;
  // wParam may fill all 64 bits and lParam is signed, so neither needs a range check beyond that
  // of its reader.
  if (!ReadUnsigned(words[1], frame) || frame > INT32_MAX || !ReadUnsigned(words[2], message) ||
      message > UINT32_MAX || !ReadUnsigned(words[3], wParam) || !ReadSigned(words[4], lParam)) {
    return "a bad input";
  }
  // A composition is refused here because an "input" line has no place for its text; it has to
  // come as a "composition" line.
  if (!IsRecordedInputMessage(static_cast<uint32_t>(message)) ||
      message == platform::WM_IME_COMPOSITION)
    return "message " + words[2] + " is no recorded input";
  // Called after the line's other checks because it also counts the input in its frame.
  if (std::string fault = NextInputFault(reading, frame); !fault.empty()) return fault;
  reading.record.inputs.push_back(
      {static_cast<int>(frame), static_cast<uint32_t>(message), wParam, lParam, {}});
  return {};
}

std::string ReadComposition(const std::vector<std::string>& words, CRecordReading& reading) {
  uint64_t frame = 0;
  std::string result;
  // An empty result cannot be read, since the hex reader wants at least one byte.
  if (!ReadUnsigned(words[1], frame) || frame > INT32_MAX || !ReadHexBytes(words[2], result))
    return "a bad composition";
  if (std::string fault = NextInputFault(reading, frame); !fault.empty()) return fault;
  // The line stores only the frame and the text; wParam 0 and GCS_RESULTSTR are put back here, so
  // these two are fixed for a composition read from a record.
  reading.record.inputs.push_back(
      {static_cast<int>(frame), platform::WM_IME_COMPOSITION, 0, platform::GCS_RESULTSTR, result});
  return {};
}

std::string ReadFrameHash(const std::vector<std::string>& words, CRecordReading& reading) {
  uint64_t frame = 0, hash = 0;
  if (!ReadUnsigned(words[1], frame) || !ReadHash(words[2], hash)) return "a bad frame hash";
  std::vector<uint64_t>& hashes = reading.record.frameHashes;
  // Frames are numbered from 1 without gaps, so after two hashes only frame 3 is accepted. This
  // also bounds the number, which has no range check of its own.
  if (frame != hashes.size() + 1) return "frame hashes out of order";
  hashes.push_back(hash);
  return {};
}

// The entries after the header: a line is the first entry whose name is its first word and whose
// word count (the name included) lies in the entry's bounds; any other line is unknown.
struct CRecordField {
  const char* name;
  // The readers index their words without testing that they exist and rely on this minimum, so
  // lowering it for an entry means adding a check to its reader.
  size_t minWords;
  size_t maxWords;
  CFieldReader read;
};
constexpr size_t kAnyWords = SIZE_MAX;
// The names differ, so the order of the rows does not matter. An entry added here also needs its
// line in Format, or it is lost when a record is saved.
constexpr CRecordField kRecordFields[] = {
    {kEnd, 1, 1, ReadEnd},
    {kClosed, 1, 1, ReadClosed},
    {"ended", 2, 2, ReadEnded},
    {"seed", 2, 2, ReadSeed},
    {"instance", 2, 2, ReadInstance},
    {"clock", 2, 2, ReadClock},
    {"stamp", 2, 2, ReadStamp},
    {"calendar", 10, 10, ReadCalendar},
    {"box", 2, 2, ReadBox},
    {"menu", 2, 2, ReadMenu},
    // Its reader checks the count: a value follows the actions that carry one.
    {"dialog", 5, kAnyWords, ReadDialog},
    {"pointer", 4, 4, ReadPointerReading},
    // Its reader checks the count: a mixer line carries more than the other answers.
    {"sound", 3, 10, ReadSound},
    // Its reader checks the count: the bars carry one word each.
    {"music", 3, 2 + kRecordedSpectrumBars, ReadMusic},
    {"input", 5, 5, ReadInput},
    {"composition", 3, 3, ReadComposition},
    {"hash", 3, 3, ReadFrameHash},
    {"userdata", 1, 1, ReadUserData},
    {"file", 3, 3, ReadCarriedFile},
    {"data", 2, 2, ReadCarriedData},
};

const CRecordField* FindField(const std::vector<std::string>& words) {
  if (words.empty()) return nullptr;
  for (const CRecordField& field : kRecordFields) {
    // A known name with a wrong number of words finds no row either, so Parse reports that line as
    // an unknown entry.
    if (words[0] == field.name && words.size() >= field.minWords && words.size() <= field.maxWords)
      return &field;
  }
  return nullptr;
}

}  // namespace

const char* BrokenInnerPathRule(const std::string& path) {
  if (path.find('\0') != std::string::npos) return "a NUL byte";
  size_t start = 0;
  while (true) {
    // Without a further slash, the length passed to substr runs past the end and is cut to the
    // rest of the path, which makes the last part.
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash - start);
    // Covers the empty path, a leading slash as in "/a", a trailing one as in "a/" and a double
    // one as in "a//b"; so an absolute path is refused here.
    if (part.empty()) return "an empty part";
    if (part == ".") return "a \".\" part";
    if (part == "..") return "a \"..\" part";
    if (slash == std::string::npos) return nullptr;
    start = slash + 1;
  }
}

const std::string& CRecordedText::Text() const {
  // A static string, so that the reference returned for a missing text stays valid after the call.
  static const std::string kNone;
  return m_text != nullptr ? *m_text : kNone;
}

size_t CarriedFileLineBytes(const std::string& path, uint64_t size) {
  // The length of Format's "file" line without its line feed: the name in hex, a space and the
  // size in digits. For "a.dat" with size 1 that is 5 + 10 + 1 + 1 = 17. It must follow any change
  // to that line.
  return std::string("file ").size() + 2 * path.size() + 1 + std::to_string(size).size();
}

uint64_t CarriedFileRecordBytes(const std::string& path, uint64_t size) {
  // Rounds up, so a part-filled last line counts as a line and an empty file has none. For "a.dat"
  // with one byte the sum is 17 + 1 for the file line, 6 for "data " and its line feed, and 2
  // digits: 26 bytes.
  const uint64_t dataLines = (size + kCarriedBytesPerLine - 1) / kCarriedBytesPerLine;
  return CarriedFileLineBytes(path, size) + 1 + dataLines * std::string("data \n").size() +
         2 * size;
}

bool IsRecordedInputMessage(uint32_t message) {
  return std::find(std::begin(kInputMessages), std::end(kInputMessages), message) !=
         std::end(kInputMessages);
}

std::string FormatFrameHash(uint64_t hash) {
  // Sixteen digits and the closing NUL. The leading zeros matter, as ReadHash refuses a shorter
  // word: 255 is written as 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

std::string CRunRecord::Format() const {
  // Each list keeps its own order, but entries of different kinds are written in groups, so the
  // text does not show how, say, clock readings and inputs followed each other.
  std::ostringstream out;
  out << kHeader << version << '\n' << "seed " << seed << '\n';
  out << "instance " << firstInstanceNumber << '\n';
  // Must come before the first file, since ReadCarriedFile refuses a file without it.
  if (carriesUserData) out << "userdata\n";
  for (const CCarriedFile& file : userFiles) {
    out << "file " << HexOf(file.path) << ' ' << file.bytes.size() << '\n';
    // The data lines follow their file at once, because the reader adds them to the last file
    // named. substr cuts the last piece to what is left, and an empty file writes no data line.
    for (size_t at = 0; at < file.bytes.size(); at += kCarriedBytesPerLine)
      out << "data " << HexOf(file.bytes.substr(at, kCarriedBytesPerLine)) << '\n';
  }
  for (uint64_t reading : clockReadings) out << "clock " << reading << '\n';
  for (uint32_t reading : stampReadings) out << "stamp " << reading << '\n';
  for (const platform::CalendarTime& time : calendarReadings) {
    out << "calendar " << time.year << ' ' << time.month << ' ' << time.day << ' ' << time.weekDay
        << ' ' << time.yearDay << ' ' << time.hour << ' ' << time.minute << ' ' << time.second
        << ' ' << time.milliseconds << '\n';
  }
  for (const CRecordedPointer& reading : pointerReadings)
    out << "pointer " << reading.frame << ' ' << reading.x << ' ' << reading.y << '\n';
  for (const bool started : sound.starts) out << "sound start " << started << '\n';
  for (const bool opened : sound.opens) out << "sound open " << opened << '\n';
  for (const int played : sound.playedPositions) out << "sound played " << played << '\n';
  for (const CRecordedMixerLine& line : sound.mixerLines) {
    out << "sound mixer " << line.kind << ' ' << line.read << ' ' << line.state.hasVolume << ' '
        << line.state.volume << ' ' << line.state.minimum << ' ' << line.state.maximum << ' '
        << line.state.hasSwitch << ' ' << line.state.switchOn << '\n';
  }
  for (const auto& bars : music.bars) {
    out << "music bars";
    for (const double level : bars) out << ' ' << FormatFrameHash(std::bit_cast<uint64_t>(level));
    out << '\n';
  }
  for (const CRecordedInput& input : inputs) {
    // Only the frame and the text of a composition are written; its wParam and lParam are not
    // kept, and ReadComposition sets fixed ones.
    if (input.message == platform::WM_IME_COMPOSITION) {
      out << "composition " << input.frame << ' ' << HexOf(input.result) << '\n';
      continue;
    }
    out << "input " << input.frame << ' ' << input.message << ' ' << input.wParam << ' '
        << input.lParam << '\n';
  }
  for (platform::MessageBoxAnswer answer : boxAnswers)
    out << "box " << kBoxAnswerNames[static_cast<int>(answer)] << '\n';
  for (int command : menuChoices) out << "menu " << command << '\n';
  for (const CRecordedDialogAction& done : dialogActions) {
    out << "dialog " << done.dialog << ' ' << kDialogActionNames[static_cast<int>(done.action)]
        << ' ' << done.page << ' ' << done.control;
    // These cases must agree with the word count that ParseDialogAction expects: text or "-" for
    // typing, no value for press and page, a number for the others.
    if (done.action == EDialogAction::kType) {
      out << ' ' << (done.text.empty() ? std::string("-") : HexOf(done.text));
    } else if (done.action != EDialogAction::kPress && done.action != EDialogAction::kPage) {
      out << ' ' << done.value;
    }
    out << '\n';
  }
  for (size_t i = 0; i < frameHashes.size(); ++i)
    out << "hash " << i + 1 << ' ' << FormatFrameHash(frameHashes[i]) << '\n';
  if (endAskedFrame != 0) out << "ended " << endAskedFrame << '\n';
  if (closed) out << kClosed << '\n';
  // Has to stay the last line: it lets Parse tell a whole record from one that was cut off, and
  // text after it is refused.
  out << kEnd << '\n';
  return out.str();
}

uint64_t CRunRecord::HashFrame(const uint32_t* pixels, int width, int height) const {
  // A record of version 1 holds FNV-1a hashes and the others hold fingerprints, so frames must be
  // hashed as the record's version asks; with the other function the values would not be
  // comparable.
  return version == 1 ? platform::HashPictureFnv1a(pixels, width, height)
                      : platform::FingerprintPicture(pixels, width, height);
}

bool CRunRecord::Parse(const std::string& text, std::string& error) {
  std::istringstream lines(text);
  return Parse(lines, error);
}

// Clears the record first, so nothing of an earlier one is mixed in. On false the object holds
// what was read before the fault and is no usable record.
bool CRunRecord::Parse(std::istream& lines, std::string& error, uint64_t maxBytes) {
  *this = CRunRecord();
  std::string line;
  bool tooLong = false;
  // The bytes read so far, line feeds included.
  uint64_t size = 0;
  int number = 0;
  CRecordReading reading{*this};
  // Each fault found while reading goes through here. The checks after the loop use it too, and
  // their message then names the last line read.
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (ReadLine(lines, line, tooLong)) {
    ++number;
    // Counts a line feed for the last line even when it has none. The count is needed although
    // Load looks at the file's size, since a stream may come from elsewhere or its size may be
    // unknown.
    size += line.size() + 1;
    if (size > maxBytes)
      return fail("the record goes on past " + std::to_string(maxBytes) + " bytes");
    if (tooLong)
      return fail("a line longer than " + std::to_string(kMaxRecordLineBytes) + " bytes");
    // The number readers take a NUL as the end of the word, so "12" followed by a NUL and more
    // text would pass as 12; refusing the byte here keeps them right.
    if (std::memchr(line.data(), '\0', line.size()) != nullptr) return fail("a NUL byte");
    if (reading.ended) return fail("text after the end");
    if (number == 1) {
      // 0 stands for "no version matched". The whole line is compared with each known header, so a
      // trailing space or a leading zero in the number is refused.
      version = 0;
      for (unsigned known = kOldestRunRecordVersion; known <= kRunRecordVersion; ++known)
        if (line == kHeader + std::to_string(known)) version = known;
      if (version == 0) {
        return fail(line.starts_with(kHeader) ? "a velmora record of an unknown version"
                                              : "not a velmora record");
      }
      continue;
    }
    const std::vector<std::string> words = Words(line);
    const CRecordField* field = FindField(words);
    if (field == nullptr) return fail("unknown entry \"" + line + "\"");
    // Readers are compared by their address, so ReadCarriedData must stay the reader of the data
    // entry alone. Even "end" is refused while bytes are due.
    if (reading.missingBytes != 0 && field->read != ReadCarriedData)
      return fail("a carried file stops before its last byte");
    const std::string wrong = field->read(words, reading);
    if (!wrong.empty()) return fail(wrong);
  }
  if (number == 0) {
    error = "empty file";
    return false;
  }
  // The seed is required, while a record without an instance line is accepted and keeps the
  // default number.
  if (!reading.seedSeen) return fail("no seed");
  if (!reading.ended) return fail("the record stops before its end");
  // The pump of the frame after the last hashed one may take input before the run closes; no
  // later frame runs.
  if (!inputs.empty() && inputs.back().frame > GetFrameCount() + 1)
    return fail("input for frame " + std::to_string(inputs.back().frame) + " after the last frame");
  // The readings rise strictly by frame, so looking at the last one covers them all. With a frame
  // count of 100, a reading in frame 101 passes and one in 102 is refused.
  if (!pointerReadings.empty() && pointerReadings.back().frame > GetFrameCount() + 1) {
    return fail("a pointer reading in frame " + std::to_string(pointerReadings.back().frame) +
                " after the last frame");
  }
  // The end asked from outside ended the run in that frame's pump.
  if (endAskedFrame != 0 && (endAskedFrame != GetFrameCount() + 1 || !closed))
    return fail("an end asked in frame " + std::to_string(endAskedFrame) +
                " of a run that did not end there");
  return true;
}

bool CRunRecord::Load(const std::string& osPath, std::string& error) {
  // Binary mode hands the bytes over as they stand in the file, which the byte count and the line
  // limit rest on.
  std::ifstream file(osPath, std::ios::binary);
  if (!file) {
    error = "cannot read " + osPath;
    return false;
  }
  // A record over the limit is refused by its size, before a line of it is read.
  std::error_code failed;
  // This form reports a failure through the error code instead of throwing. When the size cannot
  // be had, the test is passed over and Parse finds an overlong record by its own count.
  const uintmax_t size = std::filesystem::file_size(osPath, failed);
  if (!failed && size > kMaxRecordBytes) {
    error = osPath + ": the record is longer than " + std::to_string(kMaxRecordBytes) + " bytes";
    return false;
  }
  if (!Parse(file, error)) {
    error = osPath + ": " + error;
    return false;
  }
  return true;
}

bool CRunRecord::Save(const std::string& osPath, std::string& error) const {
  // The whole text is built in memory before the file is touched, so the replacement gets the
  // finished record in one piece.
  const std::string text = Format();
  int code = 0;
  if (ReplaceFileAtomically(osPath, text.data(), text.size(), code) != 0) {
    error = "cannot write " + osPath + ": " + std::strerror(code);
    return false;
  }
  return true;
}
