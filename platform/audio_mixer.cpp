/*
 * Mixes PCM voices into interleaved 16-bit stereo in software. CreateVoice adds a voice to the
 * mixer's list, the caller fills its ring through Lock and starts it with Play, and Mix then has
 * every listed voice add its frames to a float accumulator before clamping the sum. Setters turn
 * volume, pan and frequency into the gains and the step that the mixing loop reads. One mutex, the
 * mixer's, guards the list, the voices' playing state and the planned faults, so code that already
 * runs under Mix must not take it again.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

constexpr uint16_t kPcmTag = 1;
// 2 to the power of -32: turns the low half of a 32.32 position into a fraction, so 0x80000000
// becomes 0.5.
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// One channel's sample as a signed 16-bit value.
inline float ReadSample(const uint8_t* p, uint8_t) { return (static_cast<int>(*p) - 128) * 256.0f; }
// The unnamed second parameter only picks the overload. The copy through memcpy avoids reading an
// int16_t through a byte pointer that may not be aligned for it.
inline float ReadSample(const uint8_t* p, int16_t) {
  int16_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

bool IsMixablePcm(const PcmFormat& format) {
  if (format.formatTag != kPcmTag) return false;
  if (format.channels != 1 && format.channels != 2) return false;
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return false;
  if (format.samplesPerSec < kMinFrequency || format.samplesPerSec > kMaxFrequency) return false;
  // 16-bit stereo needs 2 * 16 / 8 = 4. An accepted format has a block of 1, 2 or 4 bytes, never
  // 0, which the divisions by blockAlign rely on.
  return format.blockAlign == format.channels * format.bitsPerSample / 8;
}

// An amplitude ratio is 10^(dB / 20), hence 2000 for hundredths: -2000 gives 0.1 and about -602
// gives 0.5. Anything below kMinVolume is exactly 0, not merely faint.
float AttenuationToAmplitude(int hundredthsOfDecibel) {
  if (hundredthsOfDecibel < kMinVolume) return 0.0f;
  if (hundredthsOfDecibel >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

// ---- Voice ----

CAudioVoice::CAudioVoice(CAudioMixer& mixer, const PcmFormat& format, uint32_t bytes,
                         uint32_t flags)
    : m_mixer(mixer),
      m_format(format),
      m_flags(flags),
      m_data(bytes, format.bitsPerSample == 8 ? 128 : 0),
      m_frames(bytes / format.blockAlign) {
  UpdateStep();
}

// Pan only attenuates the far side and never boosts the near one: volume -500 with pan 1000 gives
// -1500 on the left and -500 on the right. The setters call it with the mixer's lock held.
void CAudioVoice::UpdateGains() {
  m_leftGain = AttenuationToAmplitude(m_volume + std::min(0, -m_pan));
  m_rightGain = AttenuationToAmplitude(m_volume + std::min(0, m_pan));
}

void CAudioVoice::UpdateStep() {
  const uint64_t rate = m_frequency != 0 ? m_frequency : m_format.samplesPerSec;
  // Source frames advanced per output frame, as 32.32 fixed point: a voice at half the output rate
  // gets 0x80000000, so each source frame spans two output frames.
  m_step = (rate << 32) / CAudioMixer::kOutputRate;
}

uint32_t CAudioVoice::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
                           void** second, uint32_t* secondBytes) {
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  // A planned loss hits the first voice that calls Lock or Play and is used up there; that voice
  // then stays lost until Restore.
  if (m_mixer.m_lossPlanned) {
    m_mixer.m_lossPlanned = false;
    m_lost = true;
  }
  if (m_lost) return kDsErrBufferLost;
  const uint32_t size = Size();
  if (bytes == 0) bytes = size;
  if (offset >= size || bytes > size || first == nullptr || firstBytes == nullptr)
    return kDsErrInvalidParam;
  // The ring may wrap: with size 1000, offset 900 and 300 bytes, the first part is 100 bytes at
  // 900 and the second 200 bytes at the start.
  const uint32_t head = std::min(bytes, size - offset);
  *first = m_data.data() + offset;
  *firstBytes = head;
  if (second != nullptr) *second = head < bytes ? m_data.data() : nullptr;
  if (secondBytes != nullptr) *secondBytes = bytes - head;
  return kDsOk;
}

// Lock hands out pointers into the ring itself, so there is nothing to copy back.
uint32_t CAudioVoice::Unlock(void*, uint32_t, void*, uint32_t) { return kDsOk; }

uint32_t CAudioVoice::Play(uint32_t flags) {
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  if (m_mixer.m_lossPlanned) {
    m_mixer.m_lossPlanned = false;
    m_lost = true;
  }
  if (m_lost) return kDsErrBufferLost;
  // The position is left alone, so a stopped voice resumes where it was; on a playing voice only
  // the looping choice changes.
  m_playing = true;
  m_looping = (flags & kVoicePlayLooping) != 0;
  return kDsOk;
}

uint32_t CAudioVoice::Stop() {
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  m_playing = false;
  return kDsOk;
}

uint32_t CAudioVoice::SetCurrentPosition(uint32_t bytes) {
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  if (bytes >= Size()) return kDsErrInvalidParam;
  // Rounds down to a whole frame and clears the fraction: with 4-byte frames, byte 10 becomes
  // frame 2, which reads back as byte 8.
  m_position = static_cast<uint64_t>(bytes / m_format.blockAlign) << 32;
  return kDsOk;
}

uint32_t CAudioVoice::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  const uint32_t cursor = static_cast<uint32_t>(m_position >> 32) * m_format.blockAlign;
  if (play != nullptr) *play = cursor;
  if (write != nullptr) *write = cursor;
  return kDsOk;
}

uint32_t CAudioVoice::GetStatus(uint32_t* status) {
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  if (status == nullptr) return kDsErrInvalidParam;
  *status =
      (m_playing ? kVoiceStatusPlaying : 0) | (m_playing && m_looping ? kVoiceStatusLooping : 0);
  return kDsOk;
}

uint32_t CAudioVoice::SetVolume(int volume) {
  if ((m_flags & kVoiceCtrlVolume) == 0) return kDsErrControlUnavail;
  // Volume is attenuation only, so 0 is the loudest. Values below kMinVolume are accepted and mix
  // as silence.
  if (volume > 0) return kDsErrInvalidParam;
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  m_volume = volume;
  UpdateGains();
  return kDsOk;
}

uint32_t CAudioVoice::SetPan(int pan) {
  if ((m_flags & kVoiceCtrlPan) == 0) return kDsErrControlUnavail;
  if (pan < -kMaxPan || pan > kMaxPan) return kDsErrInvalidParam;
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  m_pan = pan;
  UpdateGains();
  return kDsOk;
}

uint32_t CAudioVoice::SetFrequency(uint32_t frequency) {
  if ((m_flags & kVoiceCtrlFrequency) == 0) return kDsErrControlUnavail;
  if (frequency != 0 && (frequency < kMinFrequency || frequency > kMaxFrequency))
    return kDsErrInvalidParam;
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  // 0 is stored as it is and means the format's own rate; UpdateStep and GetFrequency both resolve
  // it.
  m_frequency = frequency;
  UpdateStep();
  return kDsOk;
}

uint32_t CAudioVoice::GetVolume(int* volume) {
  if ((m_flags & kVoiceCtrlVolume) == 0) return kDsErrControlUnavail;
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  *volume = m_volume;
  return kDsOk;
}

uint32_t CAudioVoice::GetPan(int* pan) {
  if ((m_flags & kVoiceCtrlPan) == 0) return kDsErrControlUnavail;
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  *pan = m_pan;
  return kDsOk;
}

uint32_t CAudioVoice::GetFrequency(uint32_t* frequency) {
  if ((m_flags & kVoiceCtrlFrequency) == 0) return kDsErrControlUnavail;
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  *frequency = m_frequency != 0 ? m_frequency : m_format.samplesPerSec;
  return kDsOk;
}

uint32_t CAudioVoice::Restore() {
  std::lock_guard<std::mutex> guard(m_mixer.m_lock);
  // Only the flag is cleared; the ring's data, the position and the playing state stay as they
  // were.
  m_lost = false;
  return kDsOk;
}

// Frames are read at the integer part of the position and interpolated linearly towards the
// next frame by the fraction; at the same rate the fraction stays 0 and the data pass exactly.
template <typename Sample, int kChannels>
void CAudioVoice::MixFrames(float* accumulator, size_t frames) {
  const uint8_t* base = m_data.data();
  const size_t frameBytes = m_format.blockAlign;
  const float leftGain = m_leftGain;
  const float rightGain = m_rightGain;
  const Sample kind{};
  size_t done = 0;
  while (done < frames && m_playing) {
    const uint64_t index = m_position >> 32;
    if (index >= m_frames) {
      if (m_looping) {
        // Subtracting the ring's length instead of setting 0 keeps the overshoot, so the loop's
        // pitch does not jitter. The position is then tested again, since a large step can pass
        // more than one length.
        m_position -= m_frames << 32;
        continue;
      }
      // The rest of the block gets nothing from this voice, and a later Play starts from the
      // beginning.
      m_playing = false;
      m_position = 0;
      break;
    }
    float* out = accumulator + done * 2;
    if (index + 1 >= m_frames) {
      // The last frame interpolates towards the ring's first (looping) or holds.
      const uint8_t* a = base + index * frameBytes;
      const uint8_t* b = m_looping ? base : a;
      const float fraction = static_cast<uint32_t>(m_position) * kFractionScale;
      const float al = ReadSample(a, kind);
      const float left = al + (ReadSample(b, kind) - al) * fraction;
      float right = left;
      if constexpr (kChannels == 2) {
        const float ar = ReadSample(a + sizeof(Sample), kind);
        right = ar + (ReadSample(b + sizeof(Sample), kind) - ar) * fraction;
      }
      out[0] += left * leftGain;
      out[1] += right * rightGain;
      m_position += m_step;
      ++done;
      continue;
    }
    // Frames whose next frame lies inside the ring: no wrap in the loop below.
    const uint64_t limit = (m_frames - 1) << 32;
    // The number of steps, rounded up, that brings the position to the last frame or past it. With
    // 10 frames, position 7.5 and step 1, the distance 1.5 gives 2 steps, at 7.5 and 8.5. The
    // position is below the limit here, so the span is at least 1 and the outer loop advances.
    const size_t span =
        std::min<uint64_t>(frames - done, (limit - m_position + m_step - 1) / m_step);
    uint64_t position = m_position;
    for (size_t k = 0; k < span; ++k) {
      const uint8_t* a = base + (position >> 32) * frameBytes;
      const float fraction = static_cast<uint32_t>(position) * kFractionScale;
      const float al = ReadSample(a, kind);
      const float left = al + (ReadSample(a + frameBytes, kind) - al) * fraction;
      float right = left;
      if constexpr (kChannels == 2) {
        const float ar = ReadSample(a + sizeof(Sample), kind);
        right = ar + (ReadSample(a + frameBytes + sizeof(Sample), kind) - ar) * fraction;
      }
      out[2 * k] += left * leftGain;
      out[2 * k + 1] += right * rightGain;
      position += m_step;
    }
    m_position = position;
    done += span;
  }
  // The cursor never rests at the ring's end: a looping voice is at its start again, a one-shot
  // voice has ended.
  if (m_playing && (m_position >> 32) >= m_frames) {
    if (m_looping) {
      // The remainder covers an overshoot of several lengths: in a 4-frame ring, 9.25 becomes
      // 1.25.
      m_position %= m_frames << 32;
    } else {
      m_playing = false;
      m_position = 0;
    }
  }
}

void CAudioVoice::MixInto(float* accumulator, size_t frames) {
  // Without the empty check, a looping voice with no frames would never leave the loop in
  // MixFrames.
  if (!m_playing || m_frames == 0) return;
  const bool wide = m_format.bitsPerSample == 16;
  if (m_format.channels == 2) {
    wide ? MixFrames<int16_t, 2>(accumulator, frames) : MixFrames<uint8_t, 2>(accumulator, frames);
  } else {
    wide ? MixFrames<int16_t, 1>(accumulator, frames) : MixFrames<uint8_t, 1>(accumulator, frames);
  }
}

// ---- Mixer ----

CAudioMixer::CAudioMixer() { m_voices.reserve(64); }

CAudioMixer::~CAudioMixer() {
  for (CAudioVoice* voice : m_voices) delete voice;
}

uint32_t CAudioMixer::CreateVoice(const PcmFormat& format, uint32_t bytes, uint32_t flags,
                                  CAudioVoice** voice) {
  if (voice == nullptr) return kDsErrInvalidParam;
  *voice = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_refusal != kDsOk) return m_refusal;
    // Planned refusals are used up one per call, before the arguments are checked: after a plan of
    // 2, two creations fail and the third goes on.
    if (m_controlRefusals > 0) {
      --m_controlRefusals;
      return kDsErrControlUnavail;
    }
  }
  // The format must pass first, because the next line divides by its blockAlign.
  if (!IsMixablePcm(format)) return kDsErrBadFormat;
  if (bytes == 0 || bytes % format.blockAlign != 0) return kDsErrInvalidParam;
  // Built outside the lock, so allocating the ring does not hold up Mix; the voice becomes visible
  // to it only at the push below.
  CAudioVoice* created = new CAudioVoice(*this, format, bytes, flags);
  std::lock_guard<std::mutex> guard(m_lock);
  m_voices.push_back(created);
  *voice = created;
  return kDsOk;
}

void CAudioMixer::ReleaseVoice(CAudioVoice* voice) {
  if (voice == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Mix holds this lock for its whole run, so after the erase no mix can still reach the voice
    // and the delete needs no lock.
    m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), voice), m_voices.end());
  }
  delete voice;
}

size_t CAudioMixer::VoiceCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_voices.size();
}

size_t CAudioMixer::PlayingVoiceCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<size_t>(std::count_if(
      m_voices.begin(), m_voices.end(), [](const CAudioVoice* voice) { return voice->m_playing; }));
}

void CAudioMixer::Mix(int16_t* out, size_t frames) {
  std::lock_guard<std::mutex> guard(m_lock);
  while (frames > 0) {
    const size_t block = std::min(frames, kBlockFrames);
    std::fill_n(m_accumulator, block * 2, 0.0f);
    for (CAudioVoice* voice : m_voices) voice->MixInto(m_accumulator, block);
    for (size_t i = 0; i < block * 2; ++i) {
      // Clamped once, after all voices are summed: 30000 + 10000 - 10000 still comes out as 30000,
      // while a final 40000 becomes 32767.
      const float value = std::clamp(m_accumulator[i], -32768.0f, 32767.0f);
      out[i] = static_cast<int16_t>(std::lrint(value));
    }
    out += block * 2;
    frames -= block;
  }
}

void CAudioMixer::PlanControlRefusals(int count) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_controlRefusals = count;
}

void CAudioMixer::RefuseCreations(uint32_t code) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_refusal = code;
}

void CAudioMixer::PlanBufferLoss() {
  std::lock_guard<std::mutex> guard(m_lock);
  // A flag, not a count: planning twice before a voice takes it loses one buffer.
  m_lossPlanned = true;
}

// Clears what is still planned; a voice already lost still needs its own Restore.
void CAudioMixer::ResetFaults() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_controlRefusals = 0;
  m_refusal = kDsOk;
  m_lossPlanned = false;
}

CAudioMixer& AudioMixer() {
  // Never destroyed: the device's thread may still be mixing while the process ends.
  static CAudioMixer* const mixer = new CAudioMixer;
  return *mixer;
}

}  // namespace platform
