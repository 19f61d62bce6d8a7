#pragma once
// The movie player interface the Movie decor drives, the null player (the only player the
// engine has: it opens every file, never plays and has no picture), and the holder that forwards
// every call to the player it holds.

#include <memory>

class CFilePath;
class CSurface;

class CMoviePlayer {
 public:
  virtual ~CMoviePlayer() = default;
  // 0 when the movie opened; anything else is a failure.
  virtual int Open(const CFilePath& path) = 0;
  virtual void Play() = 0;
  virtual void Resume() = 0;
  virtual void Close() = 0;
  virtual void Pause() = 0;
  virtual bool IsPlaying() = 0;
  virtual int SetLoop(bool loop) = 0;
  // Milliseconds; -1 when unknown.
  virtual int GetPosition() = 0;
  virtual int GetLength() = 0;
  // The sound's attenuation in hundredths of a decibel (0 full, -10000 silent).
  virtual int SetVolume(int attenuation) = 0;
  // The number of the frame shown now; -1 for none.
  virtual int GetFrameNumber() = 0;
  // Copies the current video frame into the player's picture.
  virtual void UpdateFrame() = 0;
  virtual void SetMute(bool mute) = 0;
  // Whether the movie's sound plays at all; set before Open.
  virtual void SetAudioEnabled(bool enabled) = 0;
  // The picture of the current frame, or null.
  virtual CSurface* GetSurface() = 0;
};

class CNullMoviePlayer : public CMoviePlayer {
 public:
  int Open(const CFilePath&) override { return 0; }
  void Play() override {}
  void Resume() override {}
  void Close() override {}
  void Pause() override {}
  bool IsPlaying() override { return false; }
  int SetLoop(bool) override { return 0; }
  int GetPosition() override { return -1; }
  int GetLength() override { return -1; }
  int SetVolume(int) override { return -1; }
  int GetFrameNumber() override { return -1; }
  void UpdateFrame() override {}
  void SetMute(bool) override {}
  void SetAudioEnabled(bool) override {}
  CSurface* GetSurface() override { return nullptr; }
};

// Player kinds of SelectPlayer: 0 stands for 1, the null player.
inline constexpr int kMoviePlayerDefault = 0;
inline constexpr int kMoviePlayerNull = 1;

class CMoviePlayerProxy : public CMoviePlayer {
 public:
  // SelectPlayer(kind).
  explicit CMoviePlayerProxy(int kind = kMoviePlayerDefault);

  // Kind 0 or 1 replaces the held player by a new null player; other kinds change nothing.
  void SelectPlayer(int kind);
  // Holds the given player from now on (a player that decodes, or a test's).
  void SetPlayer(std::unique_ptr<CMoviePlayer> player) { m_player = std::move(player); }
  CMoviePlayer& GetPlayer() { return *m_player; }

  int Open(const CFilePath& path) override { return m_player->Open(path); }
  void Play() override { m_player->Play(); }
  void Resume() override { m_player->Resume(); }
  void Close() override { m_player->Close(); }
  void Pause() override { m_player->Pause(); }
  bool IsPlaying() override { return m_player->IsPlaying(); }
  int SetLoop(bool loop) override { return m_player->SetLoop(loop); }
  int GetPosition() override { return m_player->GetPosition(); }
  int GetLength() override { return m_player->GetLength(); }
  int SetVolume(int attenuation) override { return m_player->SetVolume(attenuation); }
  int GetFrameNumber() override { return m_player->GetFrameNumber(); }
  void UpdateFrame() override { m_player->UpdateFrame(); }
  void SetMute(bool mute) override { m_player->SetMute(mute); }
  void SetAudioEnabled(bool enabled) override { m_player->SetAudioEnabled(enabled); }
  CSurface* GetSurface() override { return m_player->GetSurface(); }

 private:
  std::unique_ptr<CMoviePlayer> m_player;
};
