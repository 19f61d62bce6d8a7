#pragma once
// The window's message boxes, menu and dialogs in a recorded run: while a run is recorded, how
// the player answered each box, what the player chose in the menu and did in each dialog is noted
// as it reaches the game; a replay answers the boxes and the menu and works each dialog from those
// notes, as the player did, and closes a dialog the notes leave open as Esc does.

#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/dialogs.h"
#include "platform/message_box.h"
#include "program/run_record.h"

// The menu bar and its showing stay the backend's: only the menu's choices and the dialogs are
// noted or replayed.
class CDialogsOverBackend : public platform::IDialogService {
 public:
  explicit CDialogsOverBackend(platform::IDialogService& base) : m_base(base) {}

  void SetMenuBar(platform::WindowHandle window, platform::CMenu* menu) override {
    m_base.SetMenuBar(window, menu);
  }
  void ShowMenuBarOverPicture(platform::WindowHandle window, bool shown) override {
    m_base.ShowMenuBarOverPicture(window, shown);
  }

 protected:
  platform::IDialogService& m_base;
};

// Passes the menu and the dialogs on to the backend's service and notes what came back.
class CRecordingDialogs final : public CDialogsOverBackend {
 public:
  CRecordingDialogs(platform::IDialogService& base, CRunRecord& record)
      : CDialogsOverBackend(base), m_record(record) {}

  int RunMenu(platform::WindowHandle window, platform::CMenu& menu, int keyboardPopup) override;
  bool RunDialog(platform::WindowHandle owner, platform::CDialog& dialog,
                 platform::IDialogHandler& handler) override;

 private:
  CRunRecord& m_record;
  int m_dialogs = 0;
};

// Answers the menu and works the dialogs from a record.
class CReplayDialogs final : public CDialogsOverBackend {
 public:
  CReplayDialogs(platform::IDialogService& base, const CRunRecord& record)
      : CDialogsOverBackend(base), m_record(record) {}

  int RunMenu(platform::WindowHandle window, platform::CMenu& menu, int keyboardPopup) override;
  bool RunDialog(platform::WindowHandle owner, platform::CDialog& dialog,
                 platform::IDialogHandler& handler) override;

 private:
  const CRunRecord& m_record;
  size_t m_nextMenu = 0;
  size_t m_nextAction = 0;
  int m_dialogs = 0;
};

// Passes the boxes on to the backend's service and notes the answers (a box may come from another
// thread than the game's: the notes are taken one at a time).
class CRecordingBoxes final : public platform::IMessageBoxService {
 public:
  CRecordingBoxes(platform::IMessageBoxService& base, CRunRecord& record)
      : m_base(base), m_record(record) {}
  platform::MessageBoxAnswer Show(const platform::MessageBoxRequest& request) override;

 private:
  platform::IMessageBoxService& m_base;
  CRunRecord& m_record;
  std::mutex m_lock;
};

// Answers the boxes from a record. Shown: the backend still shows each box (a headless one
// records it) but its answer is the record's; a replay in the window shows none. Past the
// recorded answers, a box takes the backend's answer, or the default one when it is not shown.
class CReplayBoxes final : public platform::IMessageBoxService {
 public:
  CReplayBoxes(platform::IMessageBoxService& base, const CRunRecord& record, bool shown)
      : m_base(base), m_record(record), m_shown(shown) {}
  platform::MessageBoxAnswer Show(const platform::MessageBoxRequest& request) override;

 private:
  platform::IMessageBoxService& m_base;
  const CRunRecord& m_record;
  bool m_shown;
  size_t m_next = 0;
  std::mutex m_lock;
};
