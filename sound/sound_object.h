#pragma once
// CSoundObject: one loadable sound. It owns the decoder that reads the file and the buffer that
// plays it, remembers the path of the last load (even a failed one) and keeps its mute flag
// across loads. Loading picks the decoder by the file's extension; a "txt" file is a loop
// definition naming the real file and its loop pairs. The buffer follows the sound: a looping
// stream for a definition, a static buffer for sounds under two seconds (or on request), a
// stream otherwise. Every other operation forwards to the buffer, which is never absent: a
// null buffer stands in while nothing is loaded.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/file_path.h"
#include "sound/sound_buffer.h"
#include "sound/sound_decoder.h"
#include "sound/stream_buffer.h"

// Reads the text of a loop definition: the quoted name of the sound file, then "point, target"
// pairs of byte offsets to the end (digits read as decimal, leading zeros too). A malformed text
// is a fatal "Sintax Error".
void ParseLoopDefinition(const char* text, int length, CFilePath& soundPath,
                         std::vector<SoundLoopPair>& pairs);

class CSoundObject {
 public:
  // Load results besides 0: the file could not be opened and the player chose to go on.
  static constexpr int kLoadFailed = 3;
  // Sounds shorter than this (ms) get a static buffer.
  static constexpr int kStaticBelowMs = 2000;

  CSoundObject();
  virtual ~CSoundObject();
  CSoundObject(const CSoundObject&) = delete;
  CSoundObject& operator=(const CSoundObject&) = delete;

  // 0 when loaded; kLoadFailed after a reported open failure (nothing is loaded then). An empty
  // path, an unknown extension and a malformed definition are fatal.
  int Load(const CFilePath& path, bool forceStatic);
  // Back to the null buffer without a decoder; the path and the mute flag stay. 0.
  int Unload();

  void Play() { m_buffer->Play(); }
  void Stop() { m_buffer->Stop(); }
  void Pause() { m_buffer->Pause(); }
  void Resume() { m_buffer->Resume(); }
  void SetMute(bool mute);
  void PlayFrom(int ms) { m_buffer->PlayFrom(ms); }
  int SetLoop(bool loop) { return m_buffer->SetLoop(loop); }
  int SetPan(int pan) { return m_buffer->SetPan(pan); }
  int SetVolume(int volume) { return m_buffer->SetVolume(volume); }
  int SetFrequency(int hertz) { return m_buffer->SetFrequency(hertz); }
  int SetClockSync(bool sync) { return m_buffer->SetClockSync(sync); }
  bool IsAtStart() { return m_buffer->IsAtStart(); }
  bool IsPaused() { return m_buffer->IsPaused(); }
  bool IsPlaying() { return m_buffer->IsPlaying(); }
  int GetLength() { return m_buffer->GetLength(); }
  // Within one pass, and since the start, in ms.
  int GetCursorPosition() { return m_buffer->GetCursorPosition(); }
  int GetPosition() { return m_buffer->GetPosition(); }
  int GetLevels(int count, uint16_t* left, uint16_t* right) {
    return m_buffer->GetLevels(count, left, right);
  }

  // The decoder's PCM format record, or null before a load.
  const std::vector<uint8_t>* GetFormat() const;
  // The sample rate of the loaded sound (0 when none).
  uint32_t GetSampleRate() const;
  const CFilePath& GetPath() const { return m_path; }
  bool IsLoaded() const { return m_loaded; }
  bool IsStreamed() const { return m_streamed; }
  bool IsMute() const { return m_mute; }
  CSoundBuffer& GetBuffer() { return *m_buffer; }

 private:
  void ReplaceBuffer(std::unique_ptr<CSoundBuffer> buffer);

  std::unique_ptr<CSoundBuffer> m_buffer;
  std::unique_ptr<CSoundDecoder> m_decoder;
  bool m_loaded = false;
  CFilePath m_path;
  bool m_mute = false;
  bool m_streamed = false;
};
