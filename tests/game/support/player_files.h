#pragma once
// Helpers of the player-data tests: the bytes of the game's binary player files built by hand
// (each with the file's own scrambling, so a test can say exactly what a file holds), whole-file
// reading and writing, and a main window that records the private messages it receives.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/window.h"

namespace game_test {

// Little-endian 32-bit integer bytes.
std::string U32(uint32_t value);
// The text and its NUL.
std::string Str(const std::string& text);

// "KeyMap__", version 100 and the codes in the file's order; older: without the two wheel codes
// (128 bytes).
std::string KeyMapFile(const std::vector<int32_t>& codes31, bool older = false);
// "PassData", version 101, the body's length and check value, the scrambled body.
std::string PassDataFile(std::string body);
// A save-file section as stored: length, check value, the plain bytes scrambled twice.
std::string PlaySection(std::string plain);
// "PlayData", version 106 and the two stored sections.
std::string PlayFile(const std::string& plain1, const std::string& plain2);
// The plain bytes of a stored section (the two passes undone): the inverse of PlaySection.
std::string PlainSection(const std::string& stored);

// A game folder for the player's data (the script packs' base folder): "System.dat" holds the
// play declarations as "Data.def", the font definitions (face "G" the system's Gothic), and the
// further members; both are loaded, an empty "UserData" folder is made, the image cache and the
// error answers are cleared, and every player data object is reset. The UserData folder's path.
std::filesystem::path PrepareGameFolder(
    const std::string& declarations,
    const std::vector<std::pair<std::string, std::string>>& systemMembers = {});
// "General/BackLog.dat" holding "title.png" and "border.png", grey pictures of the given sizes.
void WriteBackLogPictures(int titleWidth, int titleHeight, int borderWidth, int borderHeight);

// Whether the box is the save-error box of a save refused for its size, naming the player's file
// fileName (the OS path ending in it), and not the box of a failed write (which lists a full
// disk's causes).
bool IsSaveTooLargeBox(const platform::MessageBoxRequest& box, const std::string& fileName);

std::string ReadWhole(const std::filesystem::path& path);
void WriteWhole(const std::filesystem::path& path, const std::string& bytes);

// A headless window made the main window for the object's life; it records every message sent
// to it with a number from 0x8000 on.
class CMainWindowRecorder {
 public:
  struct Message {
    uint32_t message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
    bool operator==(const Message&) const = default;
  };

  CMainWindowRecorder();
  ~CMainWindowRecorder();
  CMainWindowRecorder(const CMainWindowRecorder&) = delete;
  CMainWindowRecorder& operator=(const CMainWindowRecorder&) = delete;

  // The private messages received so far, oldest first; Take empties the record.
  std::vector<Message> Take();

 private:
  platform::WindowHandle m_window = nullptr;
  platform::WindowHandle (*m_previousSource)() = nullptr;
};

}  // namespace game_test
