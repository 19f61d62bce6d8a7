#pragma once
// CMovie: the Movie decor (kind 1002). It shows a movie file as a picture in the decor tree
// through a CMoviePlayer held in a CMoviePlayerProxy, and follows the engine's settings:
// "IsPlayMovie" (read at start and when shown), "IsPlayBGM" and "BGMVolume" (its sound's mute
// and volume, also when they change), "IsAutoPause" (a window that loses the focus pauses it).
// An open menu pauses it until the menu loop ends; 0x8002 announces a new frame.
//
// The engine's only player is the null player: with it the decor opens its file, never plays,
// draws nothing and never counts as a running action. A repeating movie ("flow" "Repeat") never
// counts as a running action either, so scripts do not wait for it.
//
// The settings come from the stage shell of the decor's stage manager; a movie outside a managed
// stage counts "IsPlayMovie" as off.

#include <cstdint>

#include "decor/core/picture_decor.h"
#include "decor/library/movie_player.h"
#include "foundation/file_path.h"
#include "platform/message_listener.h"

class CStageShell;

class CMovie : public CPictureDecor, public platform::CMessageListener {
 public:
  // audio: the movie's sound may play; repeat: "flow" "Repeat".
  CMovie(int x, int y, int orderKey, const CFilePath& path, bool audio, bool repeat, int blendMode,
         std::uint8_t sampling);
  // Copies path, audio and repeat; the copy holds a new null player and is not opened.
  CMovie(const CMovie& other);
  ~CMovie() override;

  int Prepare() override { return 0; }
  // Closes a previous run, listens to the context's window messages and, when "IsPlayMovie" is
  // on, opens the movie with the settings' sound; a player that cannot open it throws
  // CException_Movie.
  void Start() override;
  // Stops listening, then the node's stop.
  void Stop() override;
  // Closes an opened movie and stops listening; not opened or started afterwards.
  void ReleaseActions() override;
  CDecor* Clone() const override;
  // Fetches a changed frame, then the node's propagation.
  void PropagateTransform(const CTransform2D& transform) override;
  // A started movie pauses and stops listening while suspended.
  void Suspend() override;
  void Resume() override;
  int GetKind() const override;
  // Nothing until started.
  bool HasContent(const CTransform2D& transform) override;
  // Channels 1 and 6 also count a playing movie that does not repeat, with its remaining time.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  // Shown: plays when "IsPlayMovie" is on.
  void OnEnter(int value) override;
  // Polls the frame number of a playing movie; a new frame redraws the decor.
  void TickContent(unsigned scaledMs) override;
  // Fetches a changed frame, then draws the player's picture.
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  CSurface* GetSurface() override { return m_player.GetSurface(); }
  const CIntRect* GetSourceRect() override { return nullptr; }

  // Activation, menus, setting changes and new frames; always 0, so the message goes on.
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;

  CMoviePlayerProxy& GetPlayerProxy() { return m_player; }
  bool IsOpened() const { return m_opened; }
  bool IsPlayStarted() const { return m_started; }

 private:
  // The shell of the stage manager above the decor's context, or null.
  CStageShell* FindShell();
  bool IsPlayMovie();
  void Listen();
  void StopListening();
  // Closes an opened movie and stops listening.
  void CloseMovie();
  // Fetches the current frame when a new one was announced.
  void FetchChangedFrame();
  // Pauses a playing movie because of the window, or resumes one the window paused.
  void PauseForWindow();
  void ResumeFromWindow();

  CFilePath m_path;
  CMoviePlayerProxy m_player;
  bool m_started = false;
  bool m_frameChanged = false;
  bool m_opened = false;
  bool m_audio;
  bool m_pausedByWindow = false;
  bool m_repeat;
  std::int32_t m_lastFrame = -1;
  // The listener is in the context's chain.
  bool m_listening = false;
};
