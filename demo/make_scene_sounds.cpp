// Makes the sounds of the demo's scene and writes them into the folder given:
//   Theme.ogg   25 s of 44.1 kHz stereo Ogg Vorbis: a 5 s introduction, then a 20 s body that
//               ends where it begins, so that it repeats without a seam;
//   Theme.txt   the loop definition that plays it: the file's path in the game's data
//               (General\Title\Theme.ogg), then the pair that leads from the body's end back
//               to its start (byte offsets of the decoded 16-bit stereo data);
//   Click.wav   a short soft tick for buttons, 44.1 kHz mono 16-bit;
//   Chime.wav   a bell of 1.5 s for the endings, 44.1 kHz mono 16-bit.
//
//   demo_scene_sounds OUTPUT-FOLDER
//
// Under the whole theme lies a held A at 220 Hz (kPedalHertz), the strongest partial of the
// mix, so that a listener, or a test, can tell that the music plays at its pitch. The chords
// above it change every 2.5 s. Every sound is the same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/sound_writer/ogg_writer.h"
#include "tools/sound_writer/wave_writer.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPedalHertz = 220.0;
constexpr int kIntroSeconds = 5;
constexpr int kBodySeconds = 20;
constexpr double kChordSeconds = 2.5;
constexpr int kBytesPerFrame = 4;  // 16-bit stereo

double Hertz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A soft tone: the fundamental with weaker second and third partials.
double Tone(double hertz, double t) {
  const double phase = 2 * M_PI * hertz * t;
  return std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
}

// The music at time t (seconds from the file's start), left and right.
void Theme(double t, double& left, double& right) {
  // Am, F, C, G over the pedal A; each chord's notes in semitones from A4.
  constexpr int kChords[4][3] = {{0, 3, 7}, {-4, 0, 3}, {-9, -5, -2}, {-2, 2, 5}};
  const bool intro = t < kIntroSeconds;
  const double bodyT = intro ? t : std::fmod(t - kIntroSeconds, kBodySeconds);
  const int chord = static_cast<int>(bodyT / kChordSeconds) % 4;
  const double inChord = std::fmod(bodyT, kChordSeconds);
  // Every note of a chord swells and fades inside its own 2.5 s, so chord changes, the
  // introduction's end (two chords long) and the body's end are silent in the upper voices: the
  // loop joins on the pedal alone, whose 220 Hz fit the body a whole number of times.
  const double swell = std::sin(M_PI * inChord / kChordSeconds);
  double pad = 0;
  for (const int note : kChords[chord]) pad += Tone(Hertz(note), t);
  pad *= 0.07 * swell * swell;
  // An arpeggio of eighth notes in the body, off in the introduction.
  double arpeggio = 0;
  if (!intro) {
    const double step = kChordSeconds / 8;
    const int index = static_cast<int>(inChord / step);
    const double inStep = inChord - index * step;
    const int note = kChords[chord][index % 3] + 12;
    arpeggio = 0.09 * std::exp(-inStep * 9) * std::sin(2 * M_PI * Hertz(note) * t) *
               std::min({1.0, inStep * 400, (step - inStep) * 400});
  }
  // The pedal fades in over the introduction's first second and then holds.
  const double pedal = 0.3 * std::min(1.0, t) * std::sin(2 * M_PI * kPedalHertz * t);
  left = pedal + pad + 0.7 * arpeggio;
  right = pedal + pad * 0.9 + arpeggio;
}

int16_t Sample(double value) {
  return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32000));
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "demo_scene_sounds: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

bool WriteTheme(const std::string& folder) {
  const int frames = (kIntroSeconds + kBodySeconds) * kRate;
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    double left = 0;
    double right = 0;
    Theme(static_cast<double>(i) / kRate, left, right);
    samples[2 * i] = Sample(left);
    samples[2 * i + 1] = Sample(right);
  }
  const long long point = static_cast<long long>(frames) * kBytesPerFrame;
  const long long target = static_cast<long long>(kIntroSeconds) * kRate * kBytesPerFrame;
  const std::string definition = "\"General\\\\Title\\\\Theme.ogg\"\r\n" + std::to_string(point) +
                                 ", " + std::to_string(target) + "\r\n";
  return Write(folder + "/Theme.ogg", sound_writer::OggVorbisFile(2, kRate, samples)) &&
         Write(folder + "/Theme.txt", std::vector<uint8_t>(definition.begin(), definition.end()));
}

bool WriteClick(const std::string& folder) {
  const int frames = kRate * 40 / 1000;
  std::vector<int16_t> samples(frames);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    samples[i] = Sample(0.5 * std::exp(-t * 120) * std::sin(2 * M_PI * 1800 * t));
  }
  return Write(folder + "/Click.wav", sound_writer::PcmWave(1, kRate, samples));
}

bool WriteChime(const std::string& folder) {
  const int frames = kRate * 3 / 2;
  std::vector<int16_t> samples(frames);
  // A bell's partials, each fading at its own pace.
  constexpr double kPartials[][3] = {
      {880, 0.5, 2.5}, {1760, 0.2, 4}, {2640, 0.12, 6}, {3960, 0.06, 9}};
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double value = 0;
    for (const auto& p : kPartials)
      value += p[1] * std::exp(-t * p[2]) * std::sin(2 * M_PI * p[0] * t);
    samples[i] = Sample(value * std::min(1.0, t * 2000));
  }
  return Write(folder + "/Chime.wav", sound_writer::PcmWave(1, kRate, samples));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_scene_sounds OUTPUT-FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  return WriteTheme(folder) && WriteClick(folder) && WriteChime(folder) ? 0 : 1;
}
