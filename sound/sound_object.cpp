/*
 * Loads a sound by picking a decoder and a buffer for it, and swaps the buffer in behind an
 * unchanging set of calls. Load drops the old sound, reads the loop definition if the path names
 * one, opens the decoder, and only then installs the buffer and gives it a plain pointer to the
 * decoder. Because of that pointer, the buffer is closed and replaced before the decoder is
 * deleted.
 */
#include "sound/sound_object.h"

#include <limits>
#include <string>
#include <utility>

#include "foundation/error_dialogs.h"
#include "foundation/file_reader.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"
#include "script/values/tokenizer.h"
#include "sound/avi_decoder.h"
#include "sound/ogg_decoder.h"
#include "sound/sound_errors.h"
#include "sound/static_buffer.h"
#include "sound/stream_buffer.h"
#include "sound/wave_decoder.h"

namespace {

constexpr int kFileId = 10128;
constexpr int kLineEmptyPath = 60;
constexpr int kLineDefinitionOpen = 85;
constexpr int kLineDefinitionName = 93;
constexpr int kLineDefinitionKind = 103;
constexpr int kLinePairPoint = 112;
constexpr int kLinePairComma = 116;
constexpr int kLinePairTarget = 121;
constexpr int kLineUnknownKind = 136;
constexpr int kLineDecoderOpen = 147;

// The decoder for a lower-cased extension; null for any other.
std::unique_ptr<CSoundDecoder> MakeDecoder(std::string extension) {
  // The parameter is a copy, so the caller's string keeps its case.
  ToLowerSjis(extension);
  if (extension == "wav") return std::make_unique<CSoundWaveDecoder>();
  if (extension == "ogg") return std::make_unique<CSoundOggDecoder>();
  if (extension == "avi") return std::make_unique<CSoundAviDecoder>();
  return nullptr;
}

// A run of decimal digits as a byte offset. Leading zeros are read as decimal ("0100" is 100);
// a value past the 64-bit range stays at the largest offset.
int64_t DigitsToOffset(const std::string& digits) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (const char digit : digits) {
    const int d = digit - '0';
    // Tested before multiplying, since signed overflow is undefined. With value
    // 922337203685477580, a digit 7 still fits and gives the largest offset exactly, while a digit
    // 8 returns it early.
    if (value > (kMax - d) / 10) return kMax;
    value = value * 10 + d;
  }
  return value;
}

// Reads a loop definition file; false after a reported open failure.
bool ReadLoopDefinition(const CFilePath& path, CFilePath& soundPath,
                        std::vector<SoundLoopPair>& pairs) {
  CFileReader reader;
  // On a failed open, soundPath and pairs stay as the caller passed them.
  const int opened = reader.Open(path, true);
  if (opened != 0) {
    ReportLoadError(kFileId, kLineDefinitionOpen, static_cast<unsigned>(opened));
    return false;
  }
  ParseLoopDefinition(reader.GetData(), static_cast<int>(reader.GetSize()), soundPath, pairs);
  return true;
}

}  // namespace

void ParseLoopDefinition(const char* text, int length, CFilePath& soundPath,
                         std::vector<SoundLoopPair>& pairs) {
  CTokenizer tokens(text, length, true);
  COperatorTable operators;
  tokens.SetOperatorTable(operators);
  std::string name;
  if (tokens.ReadString(name) != kTokenSuccess)
    RaiseScriptSyntaxError(kFileId, kLineDefinitionName);
  soundPath = CFilePath(name);
  // Pairs are optional and are appended in file order without clearing the vector: after the name,
  // the text 88200, 0100 adds the pair {88200, 100}.
  while (!tokens.IsAtEnd()) {
    std::string point;
    std::string target;
    if (tokens.ReadInteger(point) != kTokenSuccess) RaiseScriptSyntaxError(kFileId, kLinePairPoint);
    if (tokens.ExpectSymbol(",") != kTokenSuccess) RaiseScriptSyntaxError(kFileId, kLinePairComma);
    if (tokens.ReadInteger(target) != kTokenSuccess)
      RaiseScriptSyntaxError(kFileId, kLinePairTarget);
    pairs.push_back({DigitsToOffset(point), DigitsToOffset(target)});
  }
}

CSoundObject::CSoundObject() : m_buffer(std::make_unique<CSoundNullBuffer>()) {}

CSoundObject::~CSoundObject() {
  // The order is spelled out because members are destroyed in reverse order of declaration, which
  // would delete the decoder while the buffer still existed.
  m_buffer->Close();
  m_buffer.reset();
  m_decoder.reset();
}

void CSoundObject::ReplaceBuffer(std::unique_ptr<CSoundBuffer> buffer) {
  m_buffer->Close();
  m_buffer = std::move(buffer);
}

int CSoundObject::Load(const CFilePath& path, bool forceStatic) {
  if (path.GetRawName().empty()) RaiseSoundError(kFileId, kLineEmptyPath, 0);
  m_path = path;
  // Done before any step that can return kLoadFailed, so a failed load leaves the null buffer and
  // no decoder rather than the previous sound.
  if (m_loaded) Unload();

  // Only this copy is redirected by a definition; m_path keeps the path of the definition itself.
  CFilePath soundPath = path;
  const std::string extension = path.GetExtension();
  std::unique_ptr<CSoundDecoder> decoder;
  bool definition = false;
  std::vector<SoundLoopPair> pairs;
  if (extension == "txt") {
    if (!ReadLoopDefinition(path, soundPath, pairs)) return kLoadFailed;
    decoder = MakeDecoder(soundPath.GetExtension());
    // A definition that names another "txt" file ends here too, as no decoder takes that
    // extension, so definitions cannot nest.
    if (decoder == nullptr) RaiseSoundError(kFileId, kLineDefinitionKind, 0);
    definition = true;
  } else {
    decoder = MakeDecoder(extension);
    if (decoder == nullptr) RaiseSoundError(kFileId, kLineUnknownKind, 0);
  }

  const int opened = decoder->Open(soundPath);
  if (opened != 0) {
    ReportLoadError(kFileId, kLineDecoderOpen, static_cast<unsigned>(opened));
    return kLoadFailed;
  }

  // A definition is tested first, so it streams whatever its length and even when a static buffer
  // is requested.
  if (definition) {
    ReplaceBuffer(std::make_unique<CSoundLoopStreamBuffer>(std::move(pairs)));
    m_streamed = true;
  } else if ((decoder->GetLength() < kStaticBelowMs || forceStatic) &&
             decoder->GetDataSize() <= CSoundStaticBuffer::kMaxBytes) {
    // A sound of 1999 ms comes here, one of 2000 ms only with forceStatic. Data larger than
    // kMaxBytes is streamed in either case.
    ReplaceBuffer(std::make_unique<CSoundStaticBuffer>());
    m_streamed = false;
  } else {
    ReplaceBuffer(std::make_unique<CSoundStreamBuffer>());
    m_streamed = true;
  }
  m_decoder = std::move(decoder);
  m_buffer->Open(m_decoder.get());
  // The buffer is new and has not been told of the object's flag, which may have been set before
  // this load.
  m_buffer->SetMute(m_mute);
  m_loaded = true;
  return 0;
}

int CSoundObject::Unload() {
  ReplaceBuffer(std::make_unique<CSoundNullBuffer>());
  m_decoder.reset();
  m_loaded = false;
  return 0;
}

void CSoundObject::SetMute(bool mute) {
  // The buffer changes at once; the stored flag is what Load hands to the next buffer.
  m_buffer->SetMute(mute);
  m_mute = mute;
}

const std::vector<uint8_t>* CSoundObject::GetFormat() const {
  // The pointer leads into the decoder, so it is good only until the next Load, Unload or the
  // object's end.
  return m_decoder != nullptr ? &m_decoder->GetFormatBytes() : nullptr;
}

uint32_t CSoundObject::GetSampleRate() const {
  return m_decoder != nullptr ? m_decoder->GetFormat().samplesPerSec : 0;
}
