#include "tests/game/support/player_files.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "app/data_definitions.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "foundation/main_window_handle.h"
#include "game/data/player_data.h"
#include "game/data/player_scramblers.h"
#include "platform/message_queue.h"
#include "platform/sjis_conversion.h"
#include "raster/image_cache.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/support/script_packs.h"
#include "text/fonts/font_registry.h"

namespace game_test {
namespace {

std::vector<CMainWindowRecorder::Message>& Received() {
  static std::vector<CMainWindowRecorder::Message> received;
  return received;
}

// Kept at file level because the main window source is a plain function pointer, and a lambda that
// captures the recorder would not convert to one.
platform::WindowHandle g_recorderWindow = nullptr;

platform::LPARAM RecordingProc(platform::WindowHandle window, uint32_t message,
                               platform::WPARAM wParam, platform::LPARAM lParam) {
  // A recorded message still goes on to DefWindowProc, so recording does not change the answer the
  // sender gets.
  if (message >= 0x8000) Received().push_back({message, wParam, lParam});
  return platform::DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

// Copies the value's memory as it lies, so the bytes are little-endian on a little-endian host:
// U32(100) gives 64 00 00 00.
std::string U32(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// The NUL is added as a counted string, since appending a literal would stop before it; Str("ab")
// is three bytes long.
std::string Str(const std::string& text) { return text + std::string(1, '\0'); }

std::string KeyMapFile(const std::vector<int32_t>& codes31, bool older) {
  std::string bytes = "KeyMap__" + U32(100);
  // The file order is 0 to 3, 6 to 30, then 5 and 4, so codes31 needs 31 entries. The older form
  // has 12 bytes of header and 29 codes, 128 bytes in all; the two last codes make it 136.
  for (int index : {0, 1, 2, 3}) bytes += U32(static_cast<uint32_t>(codes31[index]));
  for (int index = 6; index < 31; ++index) bytes += U32(static_cast<uint32_t>(codes31[index]));
  if (!older)
    bytes += U32(static_cast<uint32_t>(codes31[5])) + U32(static_cast<uint32_t>(codes31[4]));
  return bytes;
}

std::string PassDataFile(std::string body) {
  // Scrambles the by-value body in place and yields the check value, so it has to run before the
  // body is joined to the header.
  const uint32_t check = ScramblePassageBytes(body.data(), body.size(), kPassageScrambleSeed);
  return "PassData" + U32(101) + U32(static_cast<uint32_t>(body.size())) + U32(check) + body;
}

std::string PlaySection(std::string plain) {
  // A statement of its own, because inside the sum below the order of evaluation would not
  // guarantee that plain is scrambled before it is copied.
  const uint32_t check = ScrambleSaveSection(plain.data(), plain.size());
  return U32(static_cast<uint32_t>(plain.size())) + U32(check) + plain;
}

std::string PlayFile(const std::string& plain1, const std::string& plain2) {
  return "PlayData" + U32(106) + PlaySection(plain1) + PlaySection(plain2);
}

std::string PlainSection(const std::string& stored) {
  uint32_t check = 0;
  // The check value lies at offset 4 and the scrambled bytes start at 8. The length field is not
  // read: everything after the header is unscrambled, so stored must be exactly one section.
  std::memcpy(&check, stored.data() + 4, 4);
  std::string plain = stored.substr(8);
  UnscrambleSaveSection(plain.data(), plain.size(), check);
  return plain;
}

std::filesystem::path PrepareGameFolder(
    const std::string& declarations,
    const std::vector<std::pair<std::string, std::string>>& systemMembers) {
  velmora_test::CPackMembers members = {{"Data.def", declarations},
                                        {"Font.def", "\"G\", \"System\", \"G\"\r\n"}};
  members.insert(members.end(), systemMembers.begin(), systemMembers.end());
  // Drops the packs an earlier test left under "General"; a test therefore writes its own screen
  // packs after this call.
  std::filesystem::remove_all(std::filesystem::path(velmora_test::ScriptPackFolder()) / "General");
  velmora_test::WriteScriptPack("System", members);
  DataDefinitions().Load(CFilePath("System\\Data.def"));
  LoadFontDefinitions(CFilePath("System\\Font.def"));
  GetImageCache().Clear();
  ResetErrorReportFlags();
  const std::filesystem::path userData =
      std::filesystem::path(velmora_test::ScriptPackFolder()) / "UserData";
  // Removing a folder that does not exist is no error, so the first run needs no special case.
  std::filesystem::remove_all(userData);
  std::filesystem::create_directories(userData);
  ResetPlayerData();
  return userData;
}

namespace {

std::string PngBytes(int width, int height) {
  CSurface picture;
  picture.CreateFilled(width, height, 0xFF808080u);
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

void WriteBackLogPictures(int titleWidth, int titleHeight, int borderWidth, int borderHeight) {
  velmora_test::WriteScriptPack("General/BackLog",
                                {{"title.png", PngBytes(titleWidth, titleHeight)},
                                 {"border.png", PngBytes(borderWidth, borderHeight)}});
  // Without this, a second call with other sizes could still meet the pictures cached from the
  // first.
  GetImageCache().Clear();
}

bool IsSaveTooLargeBox(const platform::MessageBoxRequest& box, const std::string& fileName) {
  // The box text is Shift_JIS while the literals here are compared as UTF-8. The slash and the
  // line break around the name demand a whole file name: "Key.dat" does not match "/MyKey.dat".
  const std::string text = platform::Utf8FromShiftJis(box.text);
  const auto has = [&text](const std::string& part) {
    return text.find(part) != std::string::npos;
  };
  return box.caption == "Velmora! - Save Error" && has("保存できる大きさを超える") &&
         has("/" + fileName + "\n") && !has("空き容量");
}

std::string ReadWhole(const std::filesystem::path& path) {
  // In one read of the file's size: saves of tens of megabytes are read so in the tests.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  // A file that cannot be opened reads as an empty string, just as an empty file does.
  if (!file) return std::string();
  std::string bytes(static_cast<size_t>(file.tellg()), '\0');
  file.seekg(0);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Cuts the buffer to what was really read, in case the read came up short.
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

void WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes can be read back on
  // return.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

CMainWindowRecorder::CMainWindowRecorder() {
  platform::WindowCreateParams params;
  params.clientWidth = 800;
  params.clientHeight = 600;
  params.proc = RecordingProc;
  m_window = platform::CreateWindow(params);
  g_recorderWindow = m_window;
  m_previousSource = SetMainWindowSource([] { return g_recorderWindow; });
  // Cleared last, so messages from the window's creation or an earlier recorder do not show up in
  // the first Take.
  Received().clear();
}

CMainWindowRecorder::~CMainWindowRecorder() {
  // The former source returns before the window goes, so a lookup of the main window cannot yield
  // a destroyed handle.
  SetMainWindowSource(m_previousSource);
  g_recorderWindow = nullptr;
  platform::DestroyWindow(m_window);
}

std::vector<CMainWindowRecorder::Message> CMainWindowRecorder::Take() {
  std::vector<Message> taken;
  taken.swap(Received());
  return taken;
}

}  // namespace game_test
