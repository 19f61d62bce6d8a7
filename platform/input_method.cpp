/*
 * Passes finished compositions to the window by key: PostCompositionResult stores the text and
 * posts the key, and the handler of that message reads the text back through GetResultString.
 */
#include "platform/input_method.h"

#include <deque>
#include <utility>

#include "platform/message_queue.h"

namespace platform {
namespace {

// The latest results by key, oldest first. Main thread only, like the message queue.
struct CResultStore {
  std::deque<std::pair<WPARAM, std::string>> results;
  WPARAM nextKey = 1;
};

CResultStore& Results() {
  static CResultStore store;
  return store;
}

}  // namespace

std::string IInputMethodService::GetResultString(WindowHandle, WPARAM key) {
  for (const auto& [kept, result] : Results().results) {
    // The entry stays after being read, so the same key can be asked for again.
    if (kept == key) return result;
  }
  return std::string();
}

WindowRect CompositionTextRect(const ClientPlacement& placement, int x, int y, int fontHeight) {
  const int height = fontHeight > 0 ? fontHeight : 1;
  return ClientRectToWindowPixels(placement, {x, y, x + 1, y + height});
}

bool PostCompositionResult(WindowHandle window, const std::string& result) {
  CResultStore& store = Results();
  const WPARAM key = store.nextKey++;
  store.results.emplace_back(key, result);
  // With 64 kept, storing key 65 drops key 1, which then reads back as empty.
  if (store.results.size() > static_cast<size_t>(kKeptCompositionResults))
    store.results.pop_front();
  return PostMessage(window, WM_IME_COMPOSITION, key, GCS_RESULTSTR);
}

}  // namespace platform
