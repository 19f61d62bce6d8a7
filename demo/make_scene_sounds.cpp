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
// above it change every 2.5 s, and in the body drums keep the beat. Every sound is the same on
// every run.
//
// The story's sounds, one set a call:
//   demo_scene_sounds bgm OUTPUT-FOLDER
//       bgm01.ogg and bgm01.txt, the theme again for the title and the story, its loop
//       definition naming Sound\BGM\bgm01.ogg; bgm02.ogg and bgm02.txt, the endings' piece:
//       the same form in C major over a held C at 130.81 Hz, slower;
//   demo_scene_sounds se OUTPUT-FOLDER
//       se_chime.wav, the bell, and se_rain.wav, 4 s of rain; both low enough that music, a
//       voice and an effect together stay below full scale (the music written at kMusicLevel
//       leaves them the room);
//   demo_scene_sounds voice OUTPUT-FOLDER NOTES-FILE SCENE-SCRIPT...
//       one WAVE file for every voiced line of the scene scripts: a line that names its speaker
//       ("who") and its voice file ("voice") as string literals, and its text ("text", the
//       string literals after it), on one line.
//       The voice is said by a small speech synthesizer of our own: one pitched, enveloped tone
//       per syllable (a kana, or a kanji, of the text), its overtones coloured by the syllable's
//       vowel. Every syllable sounds at the line's note: the speaker's pitch (ミオ 320 Hz, レン
//       150 Hz) raised by a step that the line's text picks, so that the lines differ. The notes
//       go to NOTES-FILE, "file hertz" a line, for the tests to measure the voices by.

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
// The music's level: its peak (about 0.5 of full scale) leaves the mixer, which adds what plays
// and saturates at full scale, the room for a voice (up to 0.23) and an effect (up to 0.2)
// sounding over it, and for the title's click (0.48) over the title's music.
constexpr double kMusicLevel = 0.65;

double Hertz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A soft tone: the fundamental with weaker second and third partials.
double Tone(double hertz, double t) {
  const double phase = 2 * M_PI * hertz * t;
  return std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
}

// A piece's form: four chords (semitones from A4) over a held pedal, each chord lasting
// kChordSeconds x stretch.
struct CPiece {
  int chords[4][3];
  double pedalHertz;
};

// Am, F, C, G over the pedal A.
constexpr CPiece kTheme = {{{0, 3, 7}, {-4, 0, 3}, {-9, -5, -2}, {-2, 2, 5}}, kPedalHertz};
// C, F, G, C over a pedal C.
constexpr CPiece kEnding = {{{-9, -5, -2}, {-4, 0, 3}, {-2, 2, 5}, {-9, -5, -2}}, 130.81};

// White noise in -1 .. 1 at a sample: a hash of the sample's index, so that every run and every
// repeat of the body gives the same hits.
double NoiseAt(long long sample) {
  auto state = static_cast<uint32_t>(sample) * 2654435761u;
  state ^= state >> 15;
  state *= 2246822519u;
  state ^= state >> 13;
  return static_cast<double>(state & 0xFFFF) / 32767.5 - 1.0;
}

// The drums of the body at `inStep` seconds into eighth note `index` (of `step` seconds) of a
// chord: a kick on the first and the third beat, a snare's noise on the second and the fourth, a
// closed hi-hat (noise with its lows taken off) on every eighth and a shaker's hiss on every
// sixteenth. They give the music the breadth of a band, from the kick's thump to the shaker's
// hiss up to the top of hearing, and each hit dies away inside its note, so the body still loops
// on its pedal alone.
double Drums(int index, double inStep, double step, double t) {
  const auto sample = static_cast<long long>(std::lround(t * kRate));
  const double hiss = NoiseAt(sample) - NoiseAt(sample - 1);
  const double inSixteenth = std::fmod(inStep, step / 2);
  double drums = 0.1 * std::exp(-inStep * 60) * hiss +
                 0.15 * std::exp(-inSixteenth * 22) * NoiseAt(sample + 104729);
  if (index % 4 == 0) {
    // The kick's pitch falls from 110 Hz to 50 Hz as it dies.
    const double hertz = 50 + 60 * std::exp(-inStep * 30);
    drums += 0.16 * std::exp(-inStep * 14) * std::sin(2 * M_PI * hertz * inStep);
  } else if (index % 4 == 2) {
    drums += 0.09 * std::exp(-inStep * 22) * NoiseAt(sample + 7919);
  }
  return drums * std::min({1.0, inStep * 2000, inSixteenth * 2000});
}

// The music at time t (seconds from the file's start), left and right.
void Theme(const CPiece& piece, double t, double& left, double& right) {
  const auto& kChords = piece.chords;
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
  // An arpeggio of eighth notes and the drums in the body, off in the introduction.
  double arpeggio = 0;
  double drums = 0;
  if (!intro) {
    const double step = kChordSeconds / 8;
    const int index = static_cast<int>(inChord / step);
    const double inStep = inChord - index * step;
    const int note = kChords[chord][index % 3] + 12;
    arpeggio = 0.09 * std::exp(-inStep * 9) * std::sin(2 * M_PI * Hertz(note) * t) *
               std::min({1.0, inStep * 400, (step - inStep) * 400});
    drums = Drums(index, inStep, step, t) * std::min(1.0, (step - inStep) * 400);
  }
  // The pedal fades in over the introduction's first second and then holds.
  const double pedal = 0.3 * std::min(1.0, t) * std::sin(2 * M_PI * piece.pedalHertz * t);
  left = pedal + pad + 0.7 * arpeggio + drums;
  right = pedal + pad * 0.9 + arpeggio + drums;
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

// Writes a piece and its loop definition as <folder>/<name>.ogg and <name>.txt, the definition
// naming the piece by `dataPath`, its path in the game's data.
bool WritePiece(const CPiece& piece, const std::string& folder, const std::string& name,
                const std::string& dataPath) {
  const int frames = (kIntroSeconds + kBodySeconds) * kRate;
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    double left = 0;
    double right = 0;
    Theme(piece, static_cast<double>(i) / kRate, left, right);
    samples[2 * i] = Sample(kMusicLevel * left);
    samples[2 * i + 1] = Sample(kMusicLevel * right);
  }
  const long long point = static_cast<long long>(frames) * kBytesPerFrame;
  const long long target = static_cast<long long>(kIntroSeconds) * kRate * kBytesPerFrame;
  const std::string definition =
      "\"" + dataPath + "\"\r\n" + std::to_string(point) + ", " + std::to_string(target) + "\r\n";
  return Write(folder + "/" + name + ".ogg", sound_writer::OggVorbisFile(2, kRate, samples)) &&
         Write(folder + "/" + name + ".txt",
               std::vector<uint8_t>(definition.begin(), definition.end()));
}

bool WriteTheme(const std::string& folder) {
  return WritePiece(kTheme, folder, "Theme", "General\\\\Title\\\\Theme.ogg");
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

// The bell, its loudest partial at `level`, written as `file`.
bool WriteChime(const std::string& file, double level) {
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
    samples[i] = Sample(level / 0.5 * value * std::min(1.0, t * 2000));
  }
  return Write(file, sound_writer::PcmWave(1, kRate, samples));
}

// 4 s of rain: noise from a fixed generator, its highs softened by a running mean, fading in and
// out.
bool WriteRain(const std::string& file) {
  const int frames = kRate * 4;
  std::vector<int16_t> samples(frames);
  uint32_t state = 12345;
  double smooth = 0;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    smooth += (noise - smooth) * 0.35;
    const double fade = std::min({1.0, t / 0.5, (4.0 - t) / 0.5});
    samples[i] = Sample(0.16 * fade * smooth);
  }
  return Write(file, sound_writer::PcmWave(1, kRate, samples));
}

// ---- Voices ----

// The code points of a UTF-8 text.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? c : c & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < text.size(); ++k)
      point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back(point);
    i += length;
  }
  return points;
}

// The vowel of a syllable, 0 to 4 for a, i, u, e, o; -1 for what is not said (punctuation,
// brackets, markup's letters, spaces). Kana take the vowel of their row's column; the small
// kana and the long mark lengthen the syllable before them and are not said; a kanji takes one
// by its code.
int Vowel(char32_t c) {
  if (c >= 0x30A1 && c <= 0x30F6) c -= 0x60;  // katakana as hiragana
  if (c >= 0x3041 && c <= 0x3096) {
    // One letter a kana, from ぁ on: its vowel, or "q" for the small tsu, which is not said.
    static const char kVowels[] =
        "aaiiuueeooaaiiuueeooaaiiuueeooaaiiquueeooaiueoaaaiiiuuueeeoooaiueoaauuooaiueoaaieouuae";
    const char v = kVowels[c - 0x3041];
    if (v == 'q') return -1;
    const char* vowels = "aiueo";
    for (int k = 0; k < 5; ++k)
      if (vowels[k] == v) return k;
    return -1;
  }
  if (c >= 0x4E00 && c <= 0x9FFF) return static_cast<int>(c % 5);
  return -1;
}

// A syllable's overtones by its vowel: the weights of the 2nd to the 4th partials, the
// fundamental's being 1.
constexpr double kVowelPartials[5][3] = {
    {0.5, 0.35, 0.2}, {0.15, 0.1, 0.3}, {0.2, 0.05, 0.02}, {0.4, 0.25, 0.3}, {0.45, 0.15, 0.05}};

struct CSpeaker {
  const char* key;
  double hertz;       // the speaker's pitch
  double syllableMs;  // how long a syllable lasts
};
constexpr CSpeaker kSpeakers[] = {{"mio", 320.0, 120}, {"ren", 150.0, 140}};

// The line's note: the speaker's pitch raised by 0 to 4 quarter tones, chosen by the text.
double LineNote(const CSpeaker& speaker, const std::string& text) {
  uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return speaker.hertz * std::pow(2.0, static_cast<double>(hash % 5) / 24.0);
}

// The voice of a line said by `speaker` at `note`: a tone per syllable with a soft attack and
// release, a pause at punctuation, 44.1 kHz mono 16-bit.
std::vector<int16_t> SayLine(const CSpeaker& speaker, double note, const std::string& text) {
  const int syllable = static_cast<int>(kRate * speaker.syllableMs / 1000);
  std::vector<int16_t> samples(kRate / 20, 0);  // 50 ms of quiet first
  bool inTag = false;
  for (const char32_t c : CodePoints(text)) {
    if (c == '<') inTag = true;
    if (inTag) {
      if (c == '>') inTag = false;
      continue;
    }
    const int vowel = Vowel(c);
    if (vowel < 0) {
      // Punctuation pauses; brackets and the rest go by.
      if (c == 0x3001 || c == 0x3002 || c == 0x2026 || c == 0xFF01 || c == 0xFF1F)
        samples.insert(samples.end(), syllable, 0);
      continue;
    }
    const double* partials = kVowelPartials[vowel];
    for (int i = 0; i < syllable; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double length = static_cast<double>(syllable) / kRate;
      const double envelope =
          std::min({1.0, t / 0.012, (length - t) / 0.03}) * (0.8 + 0.2 * std::exp(-t * 12));
      const double phase = 2 * M_PI * note * t;
      const double value = std::sin(phase) + partials[0] * std::sin(2 * phase) +
                           partials[1] * std::sin(3 * phase) + partials[2] * std::sin(4 * phase);
      samples.push_back(Sample(0.16 * envelope * value));
    }
  }
  samples.insert(samples.end(), kRate / 10, 0);
  return samples;
}

// The value of `keyword = "..."` on a line, or "" when the line has none; for "text" every string
// literal after the keyword, joined (the parts a script adds between them are not said).
std::string KeywordValue(const std::string& line, const std::string& keyword, bool all) {
  const size_t at = line.find(keyword + " = \"");
  if (at == std::string::npos) return "";
  std::string value;
  size_t from = at + keyword.size() + 3;
  while (true) {
    const size_t end = line.find('"', from + 1);
    if (end == std::string::npos) break;
    value += line.substr(from + 1, end - from - 1);
    if (!all) break;
    from = line.find('"', end + 1);
    const size_t close = line.find(')', end + 1);
    if (from == std::string::npos || (close != std::string::npos && close < from)) break;
  }
  return value;
}

bool WriteVoices(const std::string& folder, const std::string& notesFile,
                 const std::vector<std::string>& scripts) {
  std::string notes;
  for (const std::string& script : scripts) {
    std::ifstream in(script);
    if (!in) {
      std::fprintf(stderr, "demo_scene_sounds: cannot read %s\n", script.c_str());
      return false;
    }
    for (std::string line; std::getline(in, line);) {
      const std::string voice = KeywordValue(line, "voice", false);
      const std::string who = KeywordValue(line, "who", false);
      if (voice.empty() || who.empty()) continue;
      const std::string text = KeywordValue(line, "text", true);
      const CSpeaker* speaker = nullptr;
      for (const CSpeaker& s : kSpeakers)
        if (who == s.key) speaker = &s;
      if (speaker == nullptr || text.empty()) {
        std::fprintf(stderr, "demo_scene_sounds: %s: the voice %s names no speaker or text\n",
                     script.c_str(), voice.c_str());
        return false;
      }
      const double note = LineNote(*speaker, text);
      if (!Write(folder + "/" + voice,
                 sound_writer::PcmWave(1, kRate, SayLine(*speaker, note, text))))
        return false;
      char row[128];
      std::snprintf(row, sizeof row, "%s %.3f\n", voice.c_str(), note);
      notes += row;
    }
  }
  return Write(notesFile, std::vector<uint8_t>(notes.begin(), notes.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string set = argc >= 3 ? argv[1] : "";
  if (argc == 2) {
    const std::string folder = argv[1];
    return WriteTheme(folder) && WriteClick(folder) && WriteChime(folder + "/Chime.wav", 0.5) ? 0
                                                                                              : 1;
  }
  if (argc == 3 && set == "bgm") {
    const std::string folder = argv[2];
    return WritePiece(kTheme, folder, "bgm01", "Sound\\\\BGM\\\\bgm01.ogg") &&
                   WritePiece(kEnding, folder, "bgm02", "Sound\\\\BGM\\\\bgm02.ogg")
               ? 0
               : 1;
  }
  if (argc == 3 && set == "se") {
    const std::string folder = argv[2];
    return WriteChime(folder + "/se_chime.wav", 0.15) && WriteRain(folder + "/se_rain.wav") ? 0 : 1;
  }
  if (argc >= 5 && set == "voice")
    return WriteVoices(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc)) ? 0 : 1;
  std::fprintf(stderr,
               "usage: demo_scene_sounds OUTPUT-FOLDER\n"
               "       demo_scene_sounds bgm|se OUTPUT-FOLDER\n"
               "       demo_scene_sounds voice OUTPUT-FOLDER NOTES-FILE SCENE-SCRIPT...\n");
  return 2;
}
