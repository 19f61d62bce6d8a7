/*
 * Builds the message history as one text node with an item or two per log entry, and scrolls it by
 * moving that node inside "Log". BuildLogNode fills m_entryTops and m_totalHeight, SetupSlider
 * derives m_lastIndex and m_scrollable from them, and ScrollTo works from the results. Paging
 * input goes round through the layout: a key presses a button decor, the slider changes, and the
 * "Update" command reaches OnAction, which calls ScrollTo. Home and End call ScrollTo directly and
 * then bring the slider along. Comparing m_currentIndex with m_lastIndex decides whether a step
 * down scrolls or counts towards closing.
 */
#include "game/backlog/backlog_stage.h"

#include <algorithm>
#include <memory>

#include "actions/move_action.h"
#include "app/main_window.h"
#include "decor/core/decor.h"
#include "decor/core/decor_kind.h"
#include "decor/core/focus_navigator.h"
#include "decor/library/controls/control.h"
#include "decor/library/controls/slider.h"
#include "decor/library/image.h"
#include "foundation/easing.h"
#include "foundation/file_path.h"
#include "game/data/key_map.h"
#include "game/data/log_layout.h"
#include "game/data/message_log.h"
#include "game/data/play_data.h"
#include "game/data/voice_table.h"
#include "platform/window_messages.h"
#include "raster/blit_kernels.h"
#include "raster/image_cache.h"
#include "raster/surface.h"
#include "script/values/command_value.h"
#include "script/values/variant.h"
#include "text/decors/static_text.h"

namespace {

constexpr int kBacklogFileId = 50033;
constexpr int kLineNoOverlay = 104;

constexpr const char* kOverlayPicture = "General\\BackLog\\back.png";
// The overlay stays cached while unused, at this place in the purge list.
constexpr int kOverlayPriority = 1000;

constexpr const char* kBlendVisionName = "BlendVision";
constexpr const char* kBacklogOldVisionName = "OldVision";
constexpr int kBlendVisionOrder = -1;
constexpr int kBacklogOldVisionOrder = 1000;

constexpr const char* kLogName = "Log";
constexpr const char* kNodePath = "Log/Node";
constexpr const char* kSliderName = "Slider";
constexpr const char* kExitButton = "Exit";
constexpr const char* kBeforeButton = "Before";
constexpr const char* kNextButton = "Next";
constexpr const char* kPageBeforeButton = "PageBefore";
constexpr const char* kPageNextButton = "PageNext";

constexpr const char* kEnterEntry = "Enter";
constexpr const char* kExitEntry = "Exit";

// Indent of the lines a long entry wraps onto, pixels.
constexpr int kWrapIndent = 18;
// Where each kind of entry puts its items, relative to the entry's top, and the gap above it.
constexpr int kTitleGap = 50;
constexpr int kTitleTextX = 4;
constexpr int kTitlePictureDy = 11;
constexpr int kSentenceX = 26;
constexpr int kSpeakerNameX = 8;
constexpr int kSpeakerLineX = 90;
constexpr int kBorderX = 5;
// Both gaps come on top of the kEntrySpacing left under the entry above: two sentences in a row
// lie 8 + 4 = 12 pixels apart, a new block 8 + 22 = 30.
constexpr int kFollowingGap = 4;  // a sentence after a sentence, a line of the same speaker
constexpr int kNewBlockGap = 22;  // anything else
// Below every entry.
constexpr int kEntrySpacing = 8;
// The view's top edge lies this far above the top of the entry shown first.
constexpr int kViewMargin = 8;

// The slider's bar is this much longer than the head's travel plus the head.
constexpr int kBarEnds = 6;
// Keeps the head visible in a very long log: a bar of 394, a view of 500 and a height of 100000
// would give 394 * 500 / 100000 = 1 pixel, which is raised to 4.
constexpr int kMinimumHead = 4;
// One page of the slider: the visible height over this many pixels.
constexpr int kPageDivisor = 50;
constexpr unsigned kScrollMs = 100;

// SetupSlider measures only the first path, so that piece's height sets the stretch of all three.
constexpr const char* kMiddlePieces[] = {"Head/Normal/Middle", "Head/Focus/Middle",
                                         "Head/Down/Middle"};
constexpr const char* kBottomPieces[] = {"Head/Normal/Bottom", "Head/Focus/Bottom",
                                         "Head/Down/Bottom"};

// An empty or inverted rectangle counts as none stored; BuildLogNode then passes the node a null
// pointer instead.
bool IsPresent(const CIntRect& rect) { return rect.left < rect.right && rect.top < rect.bottom; }

// A missing decor counts as height 0, so callers can pass the result of FindByPath unchecked.
int HeightOf(CDecor* decor) {
  if (decor == nullptr) return 0;
  int width = 0;
  int height = 0;
  decor->GetSize(width, height);
  return height;
}

// A picture decor without a path of its own, showing the picture (taken over).
void AddVision(CDecor& root, const char* name, int orderKey, std::unique_ptr<CSurface> picture) {
  auto* vision = new CImageBase(0, 0, orderKey, CFilePath(), kBlendNormal, kSamplingNearest);
  root.AddChild(name, vision);
  vision->SetPicture(picture.release());
  vision->SetVisible(true, true);
}

}  // namespace

// The pictures are only held here; Start moves them into decors, which leaves both members null.
CBackLogStage::CBackLogStage(const CFilePath& layoutScript, std::unique_ptr<CSurface> oldVision,
                             std::unique_ptr<CSurface> newVision)
    : CGameStage(layoutScript, CCommandValue("Main")),
      m_oldVision(std::move(oldVision)),
      m_newVision(std::move(newVision)) {}

CBackLogStage::~CBackLogStage() = default;

void CBackLogStage::Start(CStageManager& manager) {
  CGameStage::Start(manager);
  m_currentIndex = 0;
  m_endPresses = 0;
  m_wheelRemainder = 0;
  // Until the state becomes kStateBrowsing the hooks leave all input to the base class, so the
  // screen cannot be scrolled or closed by key or wheel while it opens.
  ResetState(kStateEntering);

  CDecor& root = *GetRootDecor();
  if (m_newVision) {
    const CFilePath overlayPath(kOverlayPicture);
    if (const CSurface* overlay = GetImageCache().GetOrReport(overlayPath, true, kOverlayPriority,
                                                              kBacklogFileId, kLineNoOverlay)) {
      // Blends into the picture itself, so this has to come before AddVision takes the picture
      // away. When the overlay cannot be had, the backdrop is shown as it was captured.
      BlitNormalAlpha(*m_newVision, 0, 0, *overlay, nullptr, nullptr);
      GetImageCache().Release(overlayPath);
    }
    AddVision(root, kBlendVisionName, kBlendVisionOrder, std::move(m_newVision));
  }
  if (m_oldVision)
    AddVision(root, kBacklogOldVisionName, kBacklogOldVisionOrder, std::move(m_oldVision));

  // The order matters: SetupSlider reads the first entry top and the total height that
  // BuildLogNode stores, and the last index it finds is where ScrollTo opens the view.
  BuildLogNode();
  SetupSlider();
  ScrollTo(m_lastIndex, true);
  ChangeStateWithEntry(kStateBrowsing, CCommandValue(kEnterEntry));

  // The items of the first screen now, so that the opening frame does not lay them out.
  CDecor* node = root.FindByPath(kNodePath);
  if (node != nullptr && node->GetKind() == kDecorStaticText) {
    // Has to follow ScrollTo, because the node's position decides which items fall on the screen.
    CTransform2D logTransform;
    root.GetPathTransform(kLogName, logTransform);
    const CIntRect screen(0, 0, kPictureWidth, kPictureHeight);
    static_cast<CStaticText*>(node)->Prefetch(logTransform, &screen);
  }
}

void CBackLogStage::Shutdown() {
  m_entryTops.clear();
  CGameStage::Shutdown();
}

void CBackLogStage::Update(unsigned elapsedMs) {
  // Moving up from the end forgets a first step past it, so the two closing steps must come
  // without a frame spent higher up between them.
  if (m_currentIndex < m_lastIndex) m_endPresses = 0;
  UpdateWithFastForward(elapsedMs);
}

std::unique_ptr<CStaticText> MakeLogNode(int wrapWidth) {
  auto made = std::make_unique<CStaticText>(0, 0, 0, wrapWidth);
  // These are the ids BuildLogNode gives its text items; a new id there needs its style set here
  // too.
  for (int id : {kLogItemSentence, kLogItemTitle, kLogItemVoiced}) {
    made->SetStyle(id, LogItemStyle(id));
  }
  made->SetWrapIndent(kWrapIndent);
  // A closing bracket or a stop never opens a line, as the log's measuring of the entries has it.
  made->SetNoBreakCharacters(LogNoBreakCharacters());
  made->SetNoBreakEnabled(true);
  return made;
}

void CBackLogStage::BuildLogNode() {
  CDecor& root = *GetRootDecor();
  int logWidth = 0;
  int logHeight = 0;
  if (CDecor* log = root.FindByPath(kLogName)) log->GetSize(logWidth, logHeight);

  std::unique_ptr<CStaticText> made = MakeLogNode(logWidth);
  // A missing "Log" is the decor tree's fatal error here (the layout must hold it), raised
  // before the tree takes the node.
  root.AddChild(kNodePath, made.get());
  CStaticText* node = made.release();
  node->Start();
  node->Appear();

  const CMessageLog& log = PlayData().GetLog();
  const CFilePath titlePicture(kLogTitlePicture);
  const CFilePath borderPicture(kLogBorderPicture);
  m_entryTops.clear();
  int y = 0;
  std::string lastSpeaker;
  int previousKind = 0;
  for (int i = 0; i < log.GetCount(); ++i) {
    const CMessageLogEntry& entry = log.GetEntry(i);
    // An entry of a kind the screen does not know (a damaged save) takes no place at all, so
    // the entries after it keep their index into the entry tops.
    if (entry.kind != kLogTitle && entry.kind != kLogSentence && entry.kind != kLogVoiced &&
        entry.kind != kLogBorder) {
      continue;
    }
    // The index of the entry among those shown: what its text items carry as their data.
    const int shown = static_cast<int>(m_entryTops.size());
    const CIntRect* rect = IsPresent(entry.rect) ? &entry.rect : nullptr;
    // Compares with the last entry shown, not the last one in the log: a skipped entry leaves
    // previousKind as it was.
    const bool same = entry.kind == previousKind;
    switch (entry.kind) {
      case kLogTitle:
        y += kTitleGap;
        m_entryTops.push_back(y);
        // A title that opens the log has its top at 0 + 50 = 50 and its picture at 50 + 11 = 61.
        node->AddImageItem(0, y + kTitlePictureDy, titlePicture, rect);
        node->AddTextItem(kTitleTextX, y, entry.text, rect, kLogItemTitle, shown);
        // Forgetting the speaker makes the next voiced line show its name again, even if the same
        // person spoke before the title.
        lastSpeaker.clear();
        break;
      case kLogSentence:
        y += same ? kFollowingGap : kNewBlockGap;
        m_entryTops.push_back(y);
        node->AddTextItem(kSentenceX, y, entry.text, rect, kLogItemSentence, shown);
        lastSpeaker.clear();
        break;
      case kLogVoiced: {
        // The speaker decides the gap: an unknown one adds nothing, the same one adds 4, another
        // adds 22 and gets a name item. An unknown speaker leaves lastSpeaker alone, so a known
        // one who goes on after that line still counts as the same.
        const CVoiceEntry* speaker = VoiceTable().Find(entry.voiceId);
        bool newSpeaker = false;
        if (speaker == nullptr) {
          // An unknown speaker: a plain line straight below, without a name.
        } else if (entry.voiceId == lastSpeaker) {
          y += kFollowingGap;
        } else {
          y += kNewBlockGap;
          lastSpeaker = entry.voiceId;
          newSpeaker = true;
        }
        m_entryTops.push_back(y);
        // A speaker whose name is empty still gets the wide gap, only no name item. Name and line
        // share the same y and the same index.
        if (newSpeaker && !speaker->name.empty()) {
          node->AddTextItem(kSpeakerNameX, y, speaker->name, rect, kLogItemVoiced, shown);
        }
        node->AddTextItem(kSpeakerLineX, y, entry.text, rect, kLogItemVoiced, shown);
        break;
      }
      default:  // kLogBorder
        y += kNewBlockGap;
        m_entryTops.push_back(y);
        node->AddImageItem(kBorderX, y, borderPicture, rect);
        lastSpeaker.clear();
        break;
    }
    // Starts the next entry below what the node really takes up, so wrapped lines and pictures
    // push it down: an extent of 120 gives y = 128, to which the next entry adds its own gap.
    y = node->GetExtentHeight() + kEntrySpacing;
    previousKind = entry.kind;
  }
  m_totalHeight = y;
  // The closing total makes the list one longer than the entries shown. It also keeps the list
  // from being empty when the log is, which SetupSlider relies on when it reads the front.
  m_entryTops.push_back(y);
}

void CBackLogStage::SetupSlider() {
  CDecor& root = *GetRootDecor();
  const int visible = HeightOf(root.FindByPath(kLogName));
  CDecor* found = root.FindByPath(kSliderName);
  auto* slider =
      found != nullptr && found->GetKind() == kDecorSlider ? static_cast<CSlider*>(found) : nullptr;
  // Without these parts nothing is measured and m_scrollable keeps its value, false on a fresh
  // stage, so the controls end up disabled below.
  if (slider != nullptr && slider->FindByPath("Head") != nullptr &&
      slider->FindByPath(kMiddlePieces[0]) != nullptr && slider->FindByPath("Bar") != nullptr) {
    const int middle = HeightOf(slider->FindByPath(kMiddlePieces[0]));
    const int bar = HeightOf(slider->FindByPath("Bar")) - kBarEnds;
    const int firstTop = m_entryTops.front();
    // The values for a log that fits: the head fills the whole bar and has no travel.
    int head = bar;
    int travel = 0;
    m_scrollable = false;
    m_lastIndex = 0;
    if (PlayData().GetLog().GetCount() > 0 && m_totalHeight - firstTop > visible) {
      m_scrollable = true;
      const int range = m_totalHeight - firstTop;
      // The head is to the bar as the view is to the log: a bar of 394, a view of 500 and a range
      // of 1970 give a head of 100 and a travel of 294. The range exceeds the visible height here,
      // so the divisor is not zero.
      head = std::max(bar * visible / range, kMinimumHead);
      travel = bar - head;
      const int lastTop = m_totalHeight - visible;
      // Finds the last top not beyond lastTop and takes the index after it, the first from which
      // the rest fits. With tops 22, 60, 100 and 140, a total of 180 and 90 visible, lastTop is
      // 90, the search stops at 60, and the last index is 2: 180 - 100 = 80 fits. The first top
      // always qualifies, as the log is taller than the view, so the index is at least 1.
      for (int i = static_cast<int>(m_entryTops.size()) - 1; i >= 0; --i) {
        if (m_entryTops[static_cast<size_t>(i)] <= lastTop) {
          m_lastIndex = i + 1;
          break;
        }
      }
    }
    CSliderRange range;
    range.min = 0;
    range.max = m_lastIndex;
    // Opens the slider at its end, to agree with the ScrollTo(m_lastIndex) in Start.
    range.init = m_lastIndex;
    range.pitch = 1;
    // A view 500 pixels high pages by 500 / 50 = 10 entries.
    range.page = visible / kPageDivisor;
    range.snap = 0;
    range.length = travel;
    slider->Configure(range);
    for (const char* path : kMiddlePieces) {
      CDecor* piece = slider->FindByPath(path);
      // A piece without height cannot be stretched to the head's length.
      if (piece != nullptr && middle > 0) {
        // A head of 100 over a middle piece of 20 gives a factor of 5. The cast keeps the fraction
        // that whole-number division would drop.
        piece->SetScale(1.0, static_cast<double>(head) / middle);
      }
    }
    for (const char* path : kBottomPieces) {
      if (CDecor* piece = slider->FindByPath(path)) piece->SetPosition(0, head);
    }
  }
  if (!m_scrollable) {
    for (const char* name :
         {kNextButton, kBeforeButton, kPageNextButton, kPageBeforeButton, kSliderName}) {
      SendDecorMessage(name, "Disable");
    }
  }
}

void CBackLogStage::ScrollTo(int index, bool atOnce) {
  CDecor* node = GetRootDecor()->FindByPath(kNodePath);
  if (node != nullptr && index >= 0 && index < static_cast<int>(m_entryTops.size())) {
    // An entry top of 100 gives 8 - 100 = -92: the node moves up until the entry lies 8 pixels
    // below the view's edge.
    const int target = kViewMargin - m_entryTops[static_cast<size_t>(index)];
    if (atOnce) {
      node->SetPosition(0, target);
    } else {
      CMoveAction move(kScrollMs, MakeIntVariant(0), MakeIntVariant(target), false, false, 1, false,
                       easing::AccSig);
      node->RunAction(move);
    }
  }
  // Set even when nothing moved, since the hooks compare it with m_lastIndex. The return below
  // keeps the buttons as SetupSlider disabled them; the messages after it would enable some again.
  m_currentIndex = index;
  if (!m_scrollable) return;
  // The first index shuts the way up, the last one the way down.
  const char* upward = index == 0 ? "Disable" : "Enable";
  const char* downward = index != 0 && index == m_lastIndex ? "Disable" : "Enable";
  SendDecorMessage(kBeforeButton, upward);
  SendDecorMessage(kPageBeforeButton, upward);
  SendDecorMessage(kNextButton, downward);
  SendDecorMessage(kPageNextButton, downward);
}

// ScrollTo moves only the view, so code that calls it without going through the slider must call
// this afterwards, or the head stays behind.
void CBackLogStage::SyncSlider() {
  CDecor* found = GetRootDecor()->FindByPath(kSliderName);
  if (found != nullptr && found->GetKind() == kDecorSlider) {
    static_cast<CSlider*>(found)->ChangeValue(m_currentIndex);
  }
}

void CBackLogStage::OnAction(const CCommandValue& command) {
  const std::string& name = command.GetName();
  if (name == "Exit") {
    ChangeStateWithEntry(kStateLeaving, CCommandValue(kExitEntry));
  } else if (name == "Update") {
    CDecor* found = GetRootDecor()->FindByPath(kSliderName);
    if (found != nullptr && found->GetKind() == kDecorSlider) {
      ScrollTo(static_cast<CSlider*>(found)->GetValue(), false);
    }
  }
}

void CBackLogStage::OnEnterState(int state) {
  if (state == kStateBrowsing) {
    SendDecorMessage("*", "#Unlock");
  } else if (state == kStateLeaving) {
    ReturnStage(std::string());
  }
}

void CBackLogStage::StepPastEnd() {
  // The first step at the end is only counted. The wheel and the Down key share the count, so one
  // of each closes the screen as well.
  ++m_endPresses;
  if (m_endPresses > 1) SendDecorMessage(kExitButton, "ButtonDown");
}

int CBackLogStage::PreMessageHook(platform::WindowHandle window, uint32_t message,
                                  platform::WPARAM wParam, platform::LPARAM lParam) {
  // The base class is asked first, and a nonzero answer from it keeps the message from the
  // handling below.
  if (const int answer = CGameStage::PreMessageHook(window, message, wParam, lParam)) {
    return answer;
  }
  if (GetState() != kStateBrowsing) return 0;
  switch (message) {
    case platform::WM_RBUTTONDOWN: SendDecorMessage(kExitButton, "ButtonDown"); return 1;
    case platform::WM_MOUSEWHEEL: {
      // Up (away from the player) is positive.
      const int notches = WheelNotches(wParam, m_wheelRemainder);
      // A turn at the end counts as one step however many notches it holds, so -3 notches is still
      // one. When the log fits, both indices are 0 and two turns down close the screen.
      if (m_currentIndex == m_lastIndex && notches < 0) {
        StepPastEnd();
        return 1;
      }
      CDecor* found = GetRootDecor()->FindByPath(kSliderName);
      if (found == nullptr || found->GetKind() != kDecorSlider) return 0;
      static_cast<CSlider*>(found)->WheelStep(notches);
      return 1;
    }
    // A held key acts like repeated presses, so holding Down at the end soon makes the second step
    // and closes the screen.
    case platform::WM_KEY_PRESSED:
    case platform::WM_KEY_REPEATED: return OnKeyPressed(static_cast<int>(wParam));
    case platform::WM_KEY_RELEASED: return OnKeyReleased(static_cast<int>(wParam));
    default: return 0;
  }
}

int CBackLogStage::OnKeyPressed(int virtualKey) {
  if (virtualKey >= platform::VK_F1 && virtualKey <= platform::VK_F12) {
    SendDecorMessage(kExitButton, "ButtonDown");
    return 1;
  }
  const bool atLast = m_currentIndex == m_lastIndex;
  switch (virtualKey) {
    case platform::VK_BACK:
    case platform::VK_ESCAPE:
    case platform::VK_INSERT:
    case platform::VK_DELETE:
    case platform::VK_APPS: SendDecorMessage(kExitButton, "ButtonDown"); return 1;
    case platform::VK_PRIOR:
      SendDecorMessage(kPageBeforeButton, "ButtonDown");
      SyncSlider();
      return 1;
    case platform::VK_NEXT:
      // At the end Page Down closes at once, without the counted first step that Down needs.
      SendDecorMessage(atLast ? kExitButton : kPageNextButton, "ButtonDown");
      return 1;
    case platform::VK_END:
      if (atLast) {
        SendDecorMessage(kExitButton, "ButtonDown");
      } else {
        // Jumps without the 100 ms move, then brings the slider to the same index.
        ScrollTo(m_lastIndex, true);
        SyncSlider();
      }
      return 1;
    case platform::VK_HOME:
      ScrollTo(0, true);
      SyncSlider();
      return 1;
    // Left and Right have no effect on the view but still count as handled.
    case platform::VK_LEFT:
    case platform::VK_RIGHT: return 1;
    case platform::VK_UP: SendDecorMessage(kBeforeButton, "ButtonDown"); return 1;
    case platform::VK_DOWN:
      if (atLast) {
        StepPastEnd();
      } else {
        SendDecorMessage(kNextButton, "ButtonDown");
      }
      return 1;
    default: return 0;
  }
}

// The release half of the four paging keys, whose presses send ButtonDown. Home, End and the
// closing keys have no release half here.
int CBackLogStage::OnKeyReleased(int virtualKey) {
  switch (virtualKey) {
    case platform::VK_PRIOR: SendDecorMessage(kPageBeforeButton, "ButtonUp"); return 1;
    case platform::VK_NEXT: SendDecorMessage(kPageNextButton, "ButtonUp"); return 1;
    case platform::VK_UP: SendDecorMessage(kBeforeButton, "ButtonUp"); return 1;
    case platform::VK_DOWN: SendDecorMessage(kNextButton, "ButtonUp"); return 1;
    default: return 0;
  }
}

int CBackLogStage::PostMessageHook(platform::WindowHandle window, uint32_t message,
                                   platform::WPARAM wParam, platform::LPARAM lParam) {
  if (const int answer = CGameStage::PostMessageHook(window, message, wParam, lParam)) {
    return answer;
  }
  // A key release gives 0 here, so one stroke of a closing key presses "Exit" on the way down
  // only.
  if (GetState() != kStateBrowsing ||
      (message != platform::WM_KEY_PRESSED && message != platform::WM_KEY_REPEATED)) {
    return 0;
  }
  const int key = static_cast<int>(wParam);
  if (key != platform::VK_RETURN && key != platform::VK_SHIFT && key != platform::VK_SPACE) {
    return 0;
  }
  CFocusNavigator* navigator = GetFocusNavigator();
  if (navigator == nullptr || navigator->GetFocused() == nullptr) {
    SendDecorMessage(kExitButton, "ButtonDown");
  }
  return 1;
}
