#include "tests/program/display/journey_harness.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "raster/image_png.h"
#include "tests/program/display/demo_data_folder.h"
#include "tests/support/patience.h"
#include "tests/support/temporary_folder.h"

namespace journey {

using display_test::CChild;
using display_test::kPatience;

namespace {

constexpr auto kPoll = std::chrono::milliseconds(50);
// Steps of a pointer's move, and the time between two of them: about a tenth of a second from
// one point to another, as a hand moves a mouse.
constexpr int kMoveSteps = 6;
constexpr auto kMoveStep = std::chrono::milliseconds(16);
// The time between two motions of a sweep.
constexpr auto kSweepStep = std::chrono::milliseconds(50);

// The least mean level of the title's right half: the start-up check's page is black but for a
// few lines of text.
constexpr double kLitTitle = 40;

// Pictures cannot be copied by assignment: their pixels are copied here.
void CopyPicture(const CSurface& from, CSurface& to) {
  to.Create(from.GetWidth(), from.GetHeight());
  std::copy_n(from.GetPixels(), std::size_t(from.GetWidth()) * from.GetHeight(), to.GetPixels());
}

}  // namespace

std::string PrepareFinishedPlay(const std::string& userData) {
  // The play is replayed once for the test program and its folder copied for each journey: two
  // replays leave the same files (but for the free memory the diagnosis report notes).
  static std::unique_ptr<test_support::CTemporaryFolder> finished;
  static std::string failure;
  if (finished == nullptr && failure.empty()) {
    auto folder = std::make_unique<test_support::CTemporaryFolder>("velmora-finished");
    CChild replay({"--replay", VELMORA_GOLDENS "/demo_run.rec", "--data", kDemoData, "--user-data",
                   folder->File("UserData")});
    const int code =
        replay.Started() ? replay.WaitForExit(kPatience, display_test::Wait::kLongWork) : -2;
    if (code == -2) {
      failure = "the replay did not start";
    } else if (code != 0) {
      failure =
          "the recorded play's replay ended with " + std::to_string(code) + " " + replay.Where();
    } else {
      finished = std::move(folder);
    }
  }
  if (!failure.empty()) return failure;
  std::error_code failed;
  std::filesystem::copy(finished->File("UserData"), userData,
                        std::filesystem::copy_options::recursive, failed);
  return failed ? "the finished play could not be copied: " + failed.message() : "";
}

bool WaitIconShown(const CSurface& picture) {
  // The icon's gold, whole: while it fades in, the window's dark shows through it.
  int gold = 0;
  for (int y = kWaitIcon.top; y < kWaitIcon.bottom; ++y) {
    for (int x = kWaitIcon.left; x < kWaitIcon.right; ++x) {
      const std::uint32_t pixel = picture.GetPixel(x, y);
      const int red = static_cast<int>((pixel >> 16) & 0xFF);
      const int green = static_cast<int>((pixel >> 8) & 0xFF);
      const int blue = static_cast<int>(pixel & 0xFF);
      if (red >= 240 && green >= 210 && green <= 240 && blue >= 130 && blue <= 170) ++gold;
    }
  }
  return gold >= 40;
}

int DifferentPixels(const CSurface& a, const CSurface& b, const CIntRect& area) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (((a.GetPixel(x, y) ^ b.GetPixel(x, y)) & 0xFFFFFFu) != 0) ++count;
    }
  }
  return count;
}

double MeanLevel(const CSurface& picture, const CIntRect& area) {
  double sum = 0;
  long count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const std::uint32_t pixel = picture.GetPixel(x, y);
      sum += (pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF);
      count += 3;
    }
  }
  return count == 0 ? 0 : sum / count;
}

CGameWindow::CGameWindow(const std::string& userData, const std::vector<std::string>& more) {
  std::vector<std::string> arguments{"--data", kDemoData, "--user-data", userData};
  arguments.insert(arguments.end(), more.begin(), more.end());
  m_program = std::make_unique<CChild>(arguments);
}

CGameWindow::~CGameWindow() {
  if (m_program->Signal(SIGTERM)) m_program->WaitForExit(std::chrono::seconds(20));
}

bool CGameWindow::Kill() {
  if (!m_program->Signal(SIGKILL)) return false;
  m_program->WaitForExit(std::chrono::seconds(20));
  return true;
}

std::string CGameWindow::WaitForTitle() {
  if (!m_x.IsOpen()) return "no X server";
  if (!m_x.HasXTest()) return "the X server has no XTEST";
  if (!m_program->Started()) return "the program did not start";
  m_x.ParkPointer();
  if (m_x.WaitForShownWindow(kTitle) == 0) return std::string("no window named ") + kTitle;
  // The title's sky, its logo and its buttons, without the gem: lit once the start-up check's
  // black page has gone, and still once the opening and the fade are over.
  const CIntRect titleArea{400, 0, 800, 600};
  test_support::CPatience wait(kPatience);
  while (wait.Lasts()) {
    CSurface shot;
    if (WaitForStill(titleArea, std::chrono::milliseconds(600), kPatience, &shot) &&
        MeanLevel(shot, titleArea) > kLitTitle)
      return "";
  }
  return "the title never stood still: " + wait.Where();
}

bool CGameWindow::Shot(CSurface& out) {
  return m_x.Capture(m_x.WaitForWindow(kTitle), display_test::kPictureWidth,
                     display_test::kPictureHeight, out);
}

bool CGameWindow::Keep(const std::string& name) {
  const char* folder = std::getenv("VELMORA_JOURNEY_SHOTS");
  if (folder == nullptr || *folder == '\0') return true;
  CSurface shot;
  std::vector<unsigned char> bytes;
  if (!Shot(shot) || EncodePng(shot, bytes) != kPngSaveOk) return false;
  std::filesystem::create_directories(folder);
  std::ofstream file(std::string(folder) + "/" + name + ".png", std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

bool CGameWindow::WaitFor(const std::function<bool(const CSurface&)>& test,
                          std::chrono::milliseconds patience, CSurface* last) {
  test_support::CPatience wait(patience);
  CSurface shot;
  bool held = false;
  do {
    if (Shot(shot) && test(shot)) {
      held = true;
      break;
    }
    std::this_thread::sleep_for(kPoll);
  } while (wait.Lasts());
  if (last != nullptr && shot.GetWidth() > 0) CopyPicture(shot, *last);
  return held;
}

bool CGameWindow::WaitForStill(const CIntRect& area, std::chrono::milliseconds still,
                               std::chrono::milliseconds patience, CSurface* out) {
  // The stillness too is counted on the program's time: a picture that stays the same only
  // because the program waited for a processor has not stood still.
  test_support::CPatience wait(patience);
  test_support::CPatience stillness(still);
  CSurface previous;
  while (wait.Lasts()) {
    CSurface shot;
    if (Shot(shot)) {
      if (previous.GetWidth() == 0 || DifferentPixels(previous, shot, area) != 0) {
        stillness.Progressed();
      } else if (!stillness.Lasts()) {
        if (out != nullptr) CopyPicture(shot, *out);
        return true;
      }
      CopyPicture(shot, previous);
    }
    std::this_thread::sleep_for(kPoll);
  }
  return false;
}

bool CGameWindow::PathTo(int x, int y, int steps, std::vector<CIntPoint>& points) {
  int fromX = 0;
  int fromY = 0;
  if (steps < 1 || !m_x.PointerInPicture(kTitle, fromX, fromY)) return false;
  points.clear();
  for (int step = 1; step <= steps; ++step)
    points.push_back({fromX + (x - fromX) * step / steps, fromY + (y - fromY) * step / steps});
  return true;
}

bool CGameWindow::MoveTo(int x, int y) {
  std::vector<CIntPoint> points;
  if (!PathTo(x, y, kMoveSteps, points)) return false;
  for (const CIntPoint& point : points) {
    if (!m_x.MovePointer(kTitle, point.x, point.y)) return false;
    std::this_thread::sleep_for(kMoveStep);
  }
  return true;
}

bool CGameWindow::SweepTo(int x, int y, int motions) {
  std::vector<CIntPoint> points;
  return PathTo(x, y, motions, points) && SweepThrough(points);
}

bool CGameWindow::SweepThrough(const std::vector<CIntPoint>& points) {
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (k > 0) std::this_thread::sleep_for(kSweepStep);
    if (!m_x.JumpPointer(kTitle, points[k].x, points[k].y)) return false;
  }
  return true;
}

void CGameWindow::ClickInPlace(unsigned button) {
  m_x.ClickInPlace(button, display_test::kClickHoldMs);
}

void CGameWindow::ParkPointer() { m_x.ParkPointer(); }

bool CGameWindow::Click(int x, int y, unsigned button) {
  return MoveTo(x, y) && m_x.Click(kTitle, x, y, button, display_test::kClickHoldMs);
}

bool CGameWindow::Press(const std::vector<std::string>& keys) {
  return m_x.PressKeys(kTitle, keys, display_test::kKeyHoldMs);
}

bool CGameWindow::Hold(const std::string& key, int holdMs) {
  return m_x.PressKeys(kTitle, {key}, holdMs);
}

}  // namespace journey
