#pragma once
// Replays the tokens of a pre-tokenised script ("TOKENSET" file): each token with its kind and
// the line on which it stood in the source.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/values/token_source.h"

class CFilePath;
class CSerialStream;

// One stored token, as the token-file writer takes it.
struct CTokenRecord {
  int line = 0;
  uint8_t kind = 0;
  std::string text;
};

class CTokenFileSource : public CTokenSource {
 public:
  static constexpr char kMagic[8] = {'T', 'O', 'K', 'E', 'N', 'S', 'E', 'T'};
  static constexpr uint32_t kVersion = 100;

  CTokenFileSource() = default;

  // Reads the file from its folder's pack archive and replaces the tokens: 0 loaded, 1 the file
  // could not be read (also one beyond kMaxStoredFileBytes), 2 the magic is not "TOKENSET", 3 the
  // version is not 100. A file that ends inside a record throws CException_IO. The current index
  // is not reset.
  int Load(const CFilePath& path);
  // The same from a reading stream that holds the whole file, from its read position.
  int LoadFromStream(CSerialStream& stream);

  int NextToken(std::string& text) override;
  int ReadString(std::string& text) override;
  int ReadCharacter(std::string& text) override;
  int ReadIdentifier(std::string& text) override;
  int ReadNumber(std::string& text) override;
  int ReadInteger(std::string& text) override;
  int ReadOperator(std::string& text) override;
  int PeekToken(std::string& text) override;
  int ExpectSymbol(const char* symbol) override;
  // The stored line of the current token; -1 at or past the end.
  int GetLine() override;
  bool IsAtEnd() override;
  void SkipToken() override { ++m_index; }
  CTokenPosition GetPosition() override;
  void SetPosition(const CTokenPosition& position) override { m_index = position.line; }

  int GetTokenCount() const { return static_cast<int>(m_tokens.size()); }

 private:
  // A token as kept in memory: twelve bytes, its text in the shared text store.
  struct CStoredToken {
    uint32_t textOffset;  // into m_texts, where the text ends with a NUL
    int line;
    uint8_t kind;
  };

  int ReadOfKind(int kind, std::string& text);
  const CStoredToken* Current() const;
  const char* TextOf(const CStoredToken& token) const { return m_texts.data() + token.textOffset; }

  int m_index = 0;
  std::vector<CStoredToken> m_tokens;
  std::string m_texts;  // every token's text followed by a NUL, in order
};
