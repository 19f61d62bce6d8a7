/*
 * Supplies the script class, picture bytes and plain stage that control tests start from, and
 * trims the recorded notes so tests can compare event order without times.
 */
#include "tests/decor/library/control_scenes.h"

#include <vector>

#include "raster/image_png.h"
#include "raster/surface.h"

namespace velmora_test {

// The image name must match the "b.png" that ControlSceneOf packs beside the script; the tag keeps
// apart the notes of several buttons in one scene.
const char* const kLogButtonClass = R"(
class LogButton {
  string $tag = "";
  method LogButton(string $t = "") {
    operate $tag = $t;
    CreateImage(name = "pic", image = "b.png", x = 100, y = 100);
  }
  method OnButton_Create() { Note(v = $tag + "Create"); }
  method OnButton_Destroy() { Note(v = $tag + "Destroy"); }
  method OnButton_Enable() { Note(v = $tag + "Enable"); }
  method OnButton_Disable() { Note(v = $tag + "Disable"); }
  method OnButton_Focus() { Note(v = $tag + "Focus"); }
  method OnButton_UnFocus() { Note(v = $tag + "UnFocus"); }
  method OnButton_Down() { Note(v = $tag + "Down"); }
  method OnButton_Up() { Note(v = $tag + "Up"); }
  method OnButton_Press() { Note(v = $tag + "Press"); }
}
)";

std::string OpaquePng(int width, int height) {
  CSurface picture;
  picture.CreateFilled(width, height, 0xFF000000u);
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes);
  return std::string(bytes.begin(), bytes.end());
}

std::unique_ptr<CStage> ControlScene(const std::string& main, const std::string& classes) {
  return ControlSceneOf<CStage>(main, classes);
}

std::vector<std::string> NoteNames(const std::vector<std::string>& notes) {
  std::vector<std::string> names;
  // Cuts at the last '@', so "aFocus@16" gives "aFocus"; a note without one stays whole, since
  // rfind then returns npos.
  for (const std::string& note : notes) names.push_back(note.substr(0, note.rfind('@')));
  return names;
}

}  // namespace velmora_test
