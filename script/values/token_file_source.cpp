#include "script/values/token_file_source.h"

#include <cstring>

#include "foundation/file_path.h"
#include "foundation/serial_stream.h"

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
  m_tokens.clear();
  // Records are appended as they are read: the count is not trusted for allocation.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t line = 0;
    CTokenRecord record;
    stream.Transfer(line);
    stream.Transfer(record.kind);
    stream.TransferString(record.text);
    record.line = static_cast<int>(line);
    m_tokens.push_back(std::move(record));
  }
  return 0;
}

const CTokenRecord* CTokenFileSource::Current() const {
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
  const CTokenRecord* token = Current();
  if (!token) return kTokenEnd;
  text = token->text;
  return token->kind;
}

int CTokenFileSource::ReadOfKind(int kind, std::string& text) {
  const CTokenRecord* token = Current();
  if (!token) return kTokenEnd;
  if (token->kind != kind) return kTokenNoMatch;
  text = token->text;
  ++m_index;
  return kTokenSuccess;
}

int CTokenFileSource::ReadString(std::string& text) { return ReadOfKind(kTokenString, text); }
int CTokenFileSource::ReadCharacter(std::string& text) { return ReadOfKind(kTokenCharacter, text); }
int CTokenFileSource::ReadIdentifier(std::string& text) { return ReadOfKind(kTokenIdentifier, text); }
int CTokenFileSource::ReadNumber(std::string& text) { return ReadOfKind(kTokenDigitWord, text); }
int CTokenFileSource::ReadInteger(std::string& text) { return ReadOfKind(kTokenNumber, text); }
int CTokenFileSource::ReadOperator(std::string& text) { return ReadOfKind(kTokenOperator, text); }

int CTokenFileSource::ExpectSymbol(const char* symbol) {
  const CTokenRecord* token = Current();
  if (!token) return kTokenEnd;
  if (token->kind != kTokenOperator || token->text != symbol) return kTokenNoMatch;
  ++m_index;
  return kTokenSuccess;
}

int CTokenFileSource::GetLine() {
  const CTokenRecord* token = Current();
  return token ? token->line : -1;
}

bool CTokenFileSource::IsAtEnd() { return Current() == nullptr; }

CTokenPosition CTokenFileSource::GetPosition() { return CTokenPosition{0, m_index}; }
