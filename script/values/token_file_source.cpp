/*
 * Loads a pre-tokenised script into memory and hands its tokens out in order. Loading checks magic
 * and version, then packs the texts into one shared string, while a token keeps only the offset of
 * its text. Reads go through Current(), which turns m_index into a token, or null when the index
 * is out of range; a typed read moves the index only on a match.
 */
#include "script/values/token_file_source.h"

#include <algorithm>
#include <cstring>

#include "foundation/file_path.h"
#include "foundation/serial_stream.h"

namespace {

// A record takes at least its line, its kind and the NUL after its text.
constexpr unsigned kMinRecordBytes = 6;

}  // namespace

int CTokenFileSource::Load(const CFilePath& path) {
  CSerialStream stream(false);
  if (stream.LoadFromFile(path, false) != 0) return 1;
  return LoadFromStream(stream);
}

int CTokenFileSource::LoadFromStream(CSerialStream& stream) {
  char magic[sizeof(kMagic)];
  stream.TransferBytes(magic, sizeof(magic));
  if (std::memcmp(magic, kMagic, sizeof(kMagic)) != 0) return 2;
  uint32_t version = 0;
  stream.Transfer(version);
  if (version != kVersion) return 3;
  uint32_t count = 0;
  stream.Transfer(count);
  // The earlier tokens go only once magic and version have passed, so results 2 and 3 leave the
  // old set readable.
  m_tokens.clear();
  m_texts.clear();
  // Room for the records at once, as much as the data can fill (the stored count is not trusted);
  // the texts take what the records leave of the data.
  const uint32_t room = stream.ClaimElementRoom(count, kMinRecordBytes);
  m_tokens.reserve(room);
  const size_t unread = static_cast<size_t>(stream.GetSize() - stream.GetReadPosition());
  // Line and kind take 5 bytes of a record and are no text. Two records with "a" and "bc" fill 15
  // bytes; less 2 * 5 that leaves 5, just the two texts with their NULs. The min keeps the
  // unsigned subtraction from wrapping.
  m_texts.reserve(unread - std::min(unread, size_t{room} * (kMinRecordBytes - 1)));
  std::string text;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t line = 0;
    uint8_t kind = 0;
    stream.Transfer(line);
    stream.Transfer(kind);
    stream.TransferString(text);
    // The offset is the store's size before the append: "a" starts at 0, "bc" after it at 2.
    m_tokens.push_back(
        CStoredToken{static_cast<uint32_t>(m_texts.size()), static_cast<int>(line), kind});
    m_texts.append(text.c_str(), text.size() + 1);
  }
  return 0;
}

const CTokenFileSource::CStoredToken* CTokenFileSource::Current() const {
  // SkipToken and SetPosition set the index without a check, so both ends are tested here.
  if (m_index < 0 || static_cast<size_t>(m_index) >= m_tokens.size()) return nullptr;
  return &m_tokens[static_cast<size_t>(m_index)];
}

int CTokenFileSource::NextToken(std::string& text) {
  // Moves on over every record, also one whose stored kind equals a failure code.
  if (Current() == nullptr) return kTokenEnd;
  const int kind = PeekToken(text);
  ++m_index;
  return kind;
}

int CTokenFileSource::PeekToken(std::string& text) {
  const CStoredToken* token = Current();
  if (!token) return kTokenEnd;
  text = TextOf(*token);
  return token->kind;
}

int CTokenFileSource::ReadOfKind(int kind, std::string& text) {
  const CStoredToken* token = Current();
  if (!token) return kTokenEnd;
  // A mismatch returns before text or index change, so the caller can try another kind.
  if (token->kind != kind) return kTokenNoMatch;
  text = TextOf(*token);
  ++m_index;
  return kTokenSuccess;
}

int CTokenFileSource::ReadString(std::string& text) { return ReadOfKind(kTokenString, text); }
int CTokenFileSource::ReadCharacter(std::string& text) { return ReadOfKind(kTokenCharacter, text); }
int CTokenFileSource::ReadIdentifier(std::string& text) {
  return ReadOfKind(kTokenIdentifier, text);
}
int CTokenFileSource::ReadNumber(std::string& text) { return ReadOfKind(kTokenDigitWord, text); }
int CTokenFileSource::ReadInteger(std::string& text) { return ReadOfKind(kTokenNumber, text); }
int CTokenFileSource::ReadOperator(std::string& text) { return ReadOfKind(kTokenOperator, text); }

int CTokenFileSource::ExpectSymbol(const char* symbol) {
  const CStoredToken* token = Current();
  if (!token) return kTokenEnd;
  // The kind counts too: a string token that reads "(" does not match the symbol.
  if (token->kind != kTokenOperator || std::strcmp(TextOf(*token), symbol) != 0)
    return kTokenNoMatch;
  ++m_index;
  return kTokenSuccess;
}

int CTokenFileSource::GetLine() {
  const CStoredToken* token = Current();
  return token ? token->line : -1;
}

bool CTokenFileSource::IsAtEnd() { return Current() == nullptr; }

CTokenPosition CTokenFileSource::GetPosition() { return CTokenPosition{0, m_index}; }
