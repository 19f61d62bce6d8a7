#pragma once
// The software mixer behind the sound output. Each voice stands for one secondary sound buffer:
// a ring of PCM bytes (unsigned 8-bit or signed 16-bit, one or two channels, any rate) with a
// play cursor, a volume and pan in hundredths of a decibel, and a playback rate. The device
// (SDL's callback, or the headless backend on the virtual clock) asks the mixer for blocks of
// signed 16-bit stereo at 44100 Hz; the play cursor of a voice moves only past the frames mixed.
//
// Results are the sound system's own codes: 0 for success, or one of the kDsErr... values.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

inline constexpr uint32_t kDsOk = 0;
inline constexpr uint32_t kDsErrInvalidParam = 0x80070057;
inline constexpr uint32_t kDsErrBadFormat = 0x88780064;
inline constexpr uint32_t kDsErrControlUnavail = 0x8878001E;
inline constexpr uint32_t kDsErrBufferLost = 0x88780096;
inline constexpr uint32_t kDsErrNoDriver = 0x88780078;

// Creation flags of a voice.
inline constexpr uint32_t kVoiceCtrlFrequency = 0x20;
inline constexpr uint32_t kVoiceCtrlPan = 0x40;
inline constexpr uint32_t kVoiceCtrlVolume = 0x80;
inline constexpr uint32_t kVoiceGlobalFocus = 0x8000;
inline constexpr uint32_t kVoiceAccuratePosition = 0x10000;
// Play flag and status bits.
inline constexpr uint32_t kVoicePlayLooping = 1;
inline constexpr uint32_t kVoiceStatusPlaying = 1;
inline constexpr uint32_t kVoiceStatusLooping = 4;

inline constexpr int kMinVolume = -10000;
inline constexpr int kMaxPan = 10000;
inline constexpr uint32_t kMinFrequency = 100;
inline constexpr uint32_t kMaxFrequency = 200000;

// A PCM format record as the sound files describe it (the 16 leading bytes of WAVEFORMATEX).
struct PcmFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// Whether the mixer can play the format: plain PCM, 8 or 16 bits, 1 or 2 channels, a rate the
// voices accept, and the block alignment those imply.
bool IsMixablePcm(const PcmFormat& format);

// Amplitude factor of an attenuation in hundredths of a decibel: 10^(mB / 2000); attenuations
// below -10000 are silence.
float AttenuationToAmplitude(int hundredthsOfDecibel);

class CAudioMixer;

// One secondary buffer. All operations may be called from any thread; they hold the mixer's
// lock only briefly. The memory handed out by Lock stays valid until Release.
class CAudioVoice {
 public:
  CAudioVoice(const CAudioVoice&) = delete;
  CAudioVoice& operator=(const CAudioVoice&) = delete;

  // Up to two regions for `bytes` bytes from `offset`: the second one starts at the ring's
  // beginning when the range wraps (null and 0 otherwise). bytes 0 means the whole ring.
  uint32_t Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                uint32_t* secondBytes);
  uint32_t Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);
  uint32_t Play(uint32_t flags);
  uint32_t Stop();
  uint32_t SetCurrentPosition(uint32_t bytes);
  // The play cursor and the write cursor (the same: data after the cursor is read at the next
  // mix), in bytes.
  uint32_t GetCurrentPosition(uint32_t* play, uint32_t* write);
  uint32_t GetStatus(uint32_t* status);
  uint32_t SetVolume(int volume);
  uint32_t SetPan(int pan);
  // Hz; 0 is the format's own rate.
  uint32_t SetFrequency(uint32_t frequency);
  uint32_t GetVolume(int* volume);
  uint32_t GetPan(int* pan);
  uint32_t GetFrequency(uint32_t* frequency);
  // A lost voice answers kDsErrBufferLost to Lock and Play until it is restored.
  uint32_t Restore();
  uint32_t Flags() const { return m_flags; }
  uint32_t Size() const { return static_cast<uint32_t>(m_data.size()); }
  const PcmFormat& Format() const { return m_format; }

 private:
  friend class CAudioMixer;
  CAudioVoice(CAudioMixer& mixer, const PcmFormat& format, uint32_t bytes, uint32_t flags);
  void UpdateGains();
  void UpdateStep();
  // Adds up to `frames` output frames to the stereo accumulator; the mixer's lock is held.
  void MixInto(float* accumulator, size_t frames);
  template <typename Sample, int kChannels>
  void MixFrames(float* accumulator, size_t frames);

  CAudioMixer& m_mixer;
  PcmFormat m_format;
  uint32_t m_flags;
  std::vector<uint8_t> m_data;
  uint64_t m_frames;        // frames in the ring
  uint64_t m_position = 0;  // play position in frames, 32.32 fixed point
  uint64_t m_step = 0;      // position advance per output frame, 32.32 fixed point
  bool m_playing = false;
  bool m_looping = false;
  bool m_lost = false;
  int m_volume = 0;
  int m_pan = 0;
  uint32_t m_frequency = 0;
  float m_leftGain = 1.0f;
  float m_rightGain = 1.0f;
};

class CAudioMixer {
 public:
  static constexpr uint32_t kOutputRate = 44100;
  // Frames the mixer works on at once; Mix splits larger requests.
  static constexpr size_t kBlockFrames = 1024;

  CAudioMixer();
  ~CAudioMixer();
  CAudioMixer(const CAudioMixer&) = delete;
  CAudioMixer& operator=(const CAudioMixer&) = delete;

  // A new stopped voice of `bytes` bytes (a whole number of frames), silent-filled. Refused:
  // kDsErrBadFormat for a format the mixer cannot play, kDsErrInvalidParam for a size of 0,
  // and whatever a test planned (below).
  uint32_t CreateVoice(const PcmFormat& format, uint32_t bytes, uint32_t flags,
                       CAudioVoice** voice);
  void ReleaseVoice(CAudioVoice* voice);
  size_t VoiceCount() const;
  size_t PlayingVoiceCount() const;

  // Writes `frames` frames of interleaved signed 16-bit stereo: the sum of the playing voices,
  // saturated once. Allocates nothing.
  void Mix(int16_t* out, size_t frames);

  // Fault plans for tests: the next `count` creations answer kDsErrControlUnavail; every
  // creation is refused with `code` (0 stops refusing); the next Lock or Play of any voice finds
  // its voice lost.
  void PlanControlRefusals(int count);
  void RefuseCreations(uint32_t code);
  void PlanBufferLoss();
  // Forgets the plans.
  void ResetFaults();

 private:
  friend class CAudioVoice;

  mutable std::mutex m_lock;
  std::vector<CAudioVoice*> m_voices;
  float m_accumulator[kBlockFrames * 2];
  int m_controlRefusals = 0;
  uint32_t m_refusal = kDsOk;
  bool m_lossPlanned = false;
};

// The process's mixer, which the installed audio device plays.
CAudioMixer& AudioMixer();

}  // namespace platform
