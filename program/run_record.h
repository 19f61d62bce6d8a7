#pragma once
// The record of a run: what made its frames and what they showed, so that the run can be played
// again headless and compared frame by frame. It holds the clock readings the engine took, in
// order (microseconds; the frame pacer's readings are left out), the time-stamp counter's
// readings (which seed the balloons' shapes), the local date and time the run read (which saves
// store and show), how the player answered message boxes, what the player chose in the window's
// menu and did in its dialogs, the player's input messages
// with the frame whose message pump took them, the seed of the C run-time generator, where the
// decors' instance count started, and one hash of the presented picture per frame.
//
// The file is text, one entry a line:
//   velmora-record <version>                   (2; 1 is still read)
//   seed <unsigned>
//   instance <unsigned>                        (optional: 1 when missing)
//   userdata                                   (optional: the record carries the player's files
//                                              the run started from, the UserData folder's
//                                              files as the following entries; a replay starts
//                                              from them instead of the folder it is given)
//   file <hex name> <bytes>                    (one carried file: its path inside the folder,
//                                              "/"-separated, hex of its UTF-8; then its bytes
//                                              in "data" lines, up to kCarriedBytesPerLine each;
//                                              at most kMaxCarriedFiles files, each once)
//   data <hex bytes>
//   clock <microseconds>                       (each reading, in order)
//   stamp <unsigned>                           (each time-stamp counter reading, in order)
//   calendar <y> <mo> <d> <wd> <yd> <h> <mi> <s> <ms>
//                                              (each reading of the local date and time, in
//                                              order: year, month 1-12, day, weekday, day of
//                                              the year, hour, minute, second, milliseconds;
//                                              a record without them replays on the
//                                              headless calendar)
//   pointer <frame> <x> <y>                    (where the run read the pointer, from that frame on
//                                              (0: before the first): a point of the main
//                                              window's client area, of the picture in full
//                                              screen; frames increasing; a record without them
//                                              replays on the platform's pointer)
//   sound start|open <1|0>                     (each answer of the sound device, in order of its
//                                              kind: whether its sound system started, whether it
//                                              opened)
//   sound played <ms>                          (each reading of where the device had played a
//                                              sound, in order: SetPlayedPositionReader)
//   sound mixer <kind> <read> <hasVolume> <volume> <minimum> <maximum> <hasSwitch> <switchOn>
//                                              (each reading of a line of the desktop's mixer,
//                                              in order: the line asked for, whether it was read,
//                                              and what was read, 1 or 0 for each yes or no; a
//                                              record without sound entries replays on the
//                                              replay's sound device)
//   music bars <32 x 16 hex digits>            (each reading of the music room's spectrum, in
//                                              order: its bar levels, each the bits of its double,
//                                              0 to 1; a record without them replays on the
//                                              replay's sound device)
//   input <frame> <message> <wParam> <lParam>  (frames not decreasing, at most
//                                              kMaxInputsPerFrame of a frame with its
//                                              compositions)
//   composition <frame> <hex bytes>            (a finished composition, WM_IME_COMPOSITION with
//                                               its CP932 result; in frame order with the inputs)
//   box <answer>                               (each answer to a message box, in order: ok,
//                                              cancel, yes, no or retry)
//   menu <command>                             (each command the window's menu gave, in order;
//                                              0: the menu was left without one)
//   dialog <n> <action> <page> <control> [<value>]
//                                              (each thing the player did in a dialog, in order;
//                                              n counts the run's dialogs from 0; the action is
//                                              press, type <hex text> ("-": emptied),
//                                              scroll <code>,
//                                              choose <item>, slide <position>, or page, the
//                                              tab chosen, with control 0)
//   hash <frame> <16 hex digits>               (frames 1, 2, 3, ... in order: the frame's
//                                               platform::FingerprintPicture; in version 1,
//                                               its platform::HashPictureFnv1a)
//   ended <frame>                              (optional: the run's end was asked from outside,
//                                               the session's end or the window's close, in the
//                                               pump of that frame, the one after the last
//                                               hashed; a replay asks for it there)
//   closed                                     (optional: the run ended by itself after its
//                                               last frame; missing: its frame count stopped it)
//   end
// Anything else, or a file that stops before "end", is a damaged record: a line longer than
// kMaxRecordLineBytes or holding a NUL byte, a record longer than kMaxRecordBytes, an input message
// the recorder never writes (IsRecordedInputMessage), and an input after the frame that follows
// the last hashed one (the pump of that frame may take input before the run closes).

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/message_box.h"
#include "platform/platform_clock.h"

// No line of a record the program wrote is longer; an endless line is refused before it is
// held.
inline constexpr size_t kMaxRecordLineBytes = 600;
// A composition result is recorded up to this many bytes: the edit box, its one reader, drops
// every result this long, so a longer one replays alike.
inline constexpr size_t kMaxRecordedResultBytes = 256;
// A record longer than this is refused as soon as it is read that far: hours of frames stay far
// below it.
inline constexpr uint64_t kMaxRecordBytes = uint64_t{256} << 20;
// A frame's pump takes at most this many inputs and compositions, which a replay posts at once: a
// frame of a real run takes a few, and a pointer moved for a minute over a stalled frame fewer.
inline constexpr size_t kMaxInputsPerFrame = 65536;
// The bytes of a carried file that one "data" line holds.
inline constexpr size_t kCarriedBytesPerLine = 256;
// A record carries at most this many of the player's files: a UserData folder holds a few dozen
// (the settings, the player's records, eighty save slots and the quick saves).
inline constexpr size_t kMaxCarriedFiles = 10000;
// The version the recorder writes, and the oldest one still read.
inline constexpr unsigned kRunRecordVersion = 2;
inline constexpr unsigned kOldestRunRecordVersion = 1;

// The window messages that carry the player's input, which the recorder writes and a replay posts:
// keys, buttons, pointer, wheel, activation, typed characters and the input method's
// compositions (WM_IME_COMPOSITION only as a composition entry with its result).
bool IsRecordedInputMessage(uint32_t message);

// A thing the player did in a dialog, as the dialog model takes it (platform::CDialog).
enum class EDialogAction { kPress, kType, kScroll, kChoose, kSlide, kPage };

struct CRecordedDialogAction {
  int dialog = 0;  // the dialog of the run it was done in, from 0
  EDialogAction action = EDialogAction::kPress;
  int page = -1;  // -1: the dialog's own controls
  int control = 0;
  int value = 0;       // scroll code, item or position
  std::string text{};  // the edit's text
  friend bool operator==(const CRecordedDialogAction&, const CRecordedDialogAction&) = default;
};

// A composition's result among the recorded inputs, held apart: an input without one (a record
// may hold millions of those) keeps only a pointer for it. It converts to and from the text.
class CRecordedText {
 public:
  CRecordedText() = default;
  CRecordedText(const std::string& text)
      : m_text(text.empty() ? nullptr : std::make_unique<std::string>(text)) {}
  CRecordedText(const char* text) : CRecordedText(std::string(text)) {}
  CRecordedText(const CRecordedText& other) : CRecordedText(other.Text()) {}
  CRecordedText(CRecordedText&&) noexcept = default;
  CRecordedText& operator=(const CRecordedText& other) { return *this = CRecordedText(other); }
  CRecordedText& operator=(CRecordedText&&) noexcept = default;
  ~CRecordedText() = default;

  const std::string& Text() const;
  operator const std::string&() const { return Text(); }
  friend bool operator==(const CRecordedText& a, const CRecordedText& b) {
    return a.Text() == b.Text();
  }

 private:
  std::unique_ptr<std::string> m_text;
};

struct CRecordedInput {
  int frame = 0;
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  // WM_IME_COMPOSITION: the result it announced (wParam and lParam are not kept).
  CRecordedText result{};
  friend bool operator==(const CRecordedInput&, const CRecordedInput&) = default;
};

// Where the run read the pointer from a frame on: a point of the main window's client area, or of
// the picture in full screen.
struct CRecordedPointer {
  int frame = 0;
  int x = 0;
  int y = 0;
  friend bool operator==(const CRecordedPointer&, const CRecordedPointer&) = default;
};

// A line of the desktop's mixer as the run read it.
struct CRecordedMixerLine {
  int kind = 0;
  bool read = false;
  platform::MixerLineState state{};
};

// What the sound device answered the run, each kind of question in order.
struct CRecordedSound {
  std::vector<bool> starts;  // whether its sound system started
  std::vector<bool> opens;   // whether it opened
  std::vector<CRecordedMixerLine> mixerLines;
  std::vector<int> playedPositions;  // where it had played a sound, ms
  bool Empty() const {
    return starts.empty() && opens.empty() && mixerLines.empty() && playedPositions.empty();
  }
};

// The bars of the music room's spectrum.
inline constexpr size_t kRecordedSpectrumBars = 32;

// What the music room read of the piece playing: its spectrum's bars, in order.
struct CRecordedMusic {
  std::vector<std::array<double, kRecordedSpectrumBars>> bars;
};

// A file of the player's, as the run found it before it began: its path inside the UserData folder
// ("/"-separated, without "." or ".." parts) and its bytes.
struct CCarriedFile {
  std::string path;
  std::string bytes;
  friend bool operator==(const CCarriedFile&, const CCarriedFile&) = default;
};

// A path inside a folder, "/"-separated, stays inside it: no empty, "." or ".." part, no NUL.
// Null for such a path, else the rule it breaks ("an empty part", "a \"..\" part", ...).
const char* BrokenInnerPathRule(const std::string& path);

// The bytes of a carried file's "file" line in a record, without its line feed.
size_t CarriedFileLineBytes(const std::string& path, uint64_t size);
// The bytes a carried file's entries take in a record: its "file" line and its "data" lines.
uint64_t CarriedFileRecordBytes(const std::string& path, uint64_t size);

class CRunRecord {
 public:
  // Which hash its "hash" lines hold (HashFrame); a record keeps its version when saved again.
  unsigned version = kRunRecordVersion;
  unsigned seed = 0;
  uint32_t firstInstanceNumber = 1;
  // The record carries the player's files the run started from (an empty folder among them).
  bool carriesUserData = false;
  std::vector<CCarriedFile> userFiles;
  std::vector<uint64_t> clockReadings;
  std::vector<uint32_t> stampReadings;
  std::vector<platform::CalendarTime> calendarReadings;
  std::vector<CRecordedPointer> pointerReadings;
  CRecordedSound sound;
  CRecordedMusic music;
  std::vector<CRecordedInput> inputs;
  std::vector<platform::MessageBoxAnswer> boxAnswers;
  std::vector<int> menuChoices;
  std::vector<CRecordedDialogAction> dialogActions;
  std::vector<uint64_t> frameHashes;
  // The run ended by itself (the game or its window closed) after its last frame, rather than
  // being stopped there by its frame count: a replay must end there by itself too.
  bool closed = false;
  // The frame in whose pump the run's end was asked from outside; 0: it was not.
  int endAskedFrame = 0;

  int GetFrameCount() const { return static_cast<int>(frameHashes.size()); }
  // The hash of a presented picture (32-bit pixels, rows packed) as this record's version holds it.
  uint64_t HashFrame(const uint32_t* pixels, int width, int height) const;

  std::string Format() const;
  // False with the reason (the line and what is wrong) when the text is not a whole record.
  bool Parse(const std::string& text, std::string& error);
  // The same, read line by line from the stream, refused once more than maxBytes were read.
  bool Parse(std::istream& lines, std::string& error, uint64_t maxBytes = kMaxRecordBytes);
  // The file at the OS path: false with the reason when it cannot be read or written, or when
  // it is damaged. Read line by line: the record is never held as text.
  bool Load(const std::string& osPath, std::string& error);
  bool Save(const std::string& osPath, std::string& error) const;
};

// A frame hash as 16 hex digits.
std::string FormatFrameHash(uint64_t hash);
