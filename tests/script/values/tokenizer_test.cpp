// The text tokenizers, the line tokenizer, token files and the token-file writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "script/values/line_tokenizer.h"
#include "script/values/operator_table.h"
#include "script/values/token_file_source.h"
#include "script/values/tokenizer.h"
#include "tools/pack_writer/pack_writer.h"
#include "tools/token_writer/token_writer.h"
#include "value_stream.h"

using values_test::FatalReports;
using values_test::HeldHeapBytes;
using values_test::Words;
using values_test::WriteBaseFile;

namespace {

// Every token of the source as "kind:text@line", then the code that ended the reading ("=2" at
// the end of the text, or the failure code).
std::string Tokens(CTokenSource& source) {
  std::string out;
  for (int guard = 0; guard < 100; ++guard) {
    const int line = source.GetLine();
    std::string text;
    const int kind = source.NextToken(text);
    if (!IsTokenKind(kind)) return out + "=" + std::to_string(kind);
    out += std::to_string(kind) + ":" + text + "@" + std::to_string(line) + " ";
  }
  return out + "(no end)";
}

std::string Tokens(const std::string& text, bool comments) {
  COperatorTable operators;
  CTokenizer tokenizer(text, comments);
  tokenizer.SetOperatorTable(operators);
  return Tokens(tokenizer);
}

// A token file held in memory, read through a file as the engine reads one.
int LoadTokenFile(const std::string& bytes, CTokenFileSource& source) {
  WriteBaseFile("tokens.bin", bytes);
  CSerialStream stream(false);
  if (stream.LoadFromFile(CFilePath("tokens.bin"), true) != 0) return -1;
  return source.LoadFromStream(stream);
}

std::string TokenFileOf(const std::string& script) {
  std::vector<CTokenRecord> tokens;
  CTokenizeFailure failure;
  EXPECT_TRUE(TokenizeScript(script, tokens, failure));
  return EncodeTokenFile(tokens);
}

}  // namespace

// What NextToken reads from free-form text. The line given is the tokenizer's line before the
// token was read, so it moves onto a token's own line only once the blanks before it are gone.
TEST(TokenizerTest, TokenKinds) {
  const struct {
    const char* text;
    bool comments;
    const char* tokens;
  } kCases[] = {
      {"a+=b", true, "129:a@1 133:+=@1 129:b@1 =2"},
      {"a+ =b", true, "129:a@1 133:+@1 133:=@1 129:b@1 =2"},
      {"12ab", true, "130:12ab@1 =2"},
      {"12 ab", true, "128:12@1 129:ab@1 =2"},
      {"12.5", true, "128:12@1 133:.@1 128:5@1 =2"},
      {"50%", true, "128:50@1 133:%@1 =2"},
      {"_x1 1_", true, "129:_x1@1 130:1_@1 =2"},
      {"\x82\xa0\x82\xa2x", true, "129:\x82\xa0\x82\xa2x@1 =2"},
      {"a->b", true, "129:a@1 133:-@1 133:>@1 129:b@1 =2"},
      {"x<=y||!z", true, "129:x@1 133:<=@1 129:y@1 133:||@1 133:!@1 129:z@1 =2"},
      {"\"a\\\"b\"", true, "131:a\"b@1 =2"},
      {"\"a\\nb\"", true, "131:anb@1 =2"},
      {"\"a\\\\\"", true, "131:a\\@1 =2"},
      {"'it''s'", true, "132:it@1 132:s@1 =2"},
      {"\"\x82\\\"", true, "131:\x82\\@1 =2"},  // a trail byte equal to '\' is no escape
      {"x // rem\r\ny", true, "129:x@1 129:y@1 =2"},
      {"x // rem\r\ny", false, "129:x@1 133://@1 129:rem@1 129:y@1 =2"},
      {"/* a\r\nb\r\n */z", true, "129:z@1 =2"},
      {"a */ b", true, "129:a@1 133:*/@1 129:b@1 =2"},
      {"a+=b // c\r\n@Go(x=1)", true,
       "129:a@1 133:+=@1 129:b@1 133:@@1 129:Go@2 133:(@2 129:x@2 133:=@2 128:1@2 133:)@2 =2"},
      {"a|b", true, "129:a@1 =3"},
      {"^", true, "=3"},
      {"\xb1", true, "=3"},
      {"a\nb", true, "129:a@1 =3"},
      {"a\rb", true, "129:a@1 =3"},
      {"\"ab\r\n\"", true, "=4"},
      {"\"a\tb\"", true, "=4"},
      {"\"a\\\tb\"", true, "=4"},
      {"\"ab", true, "=3"},
      {"\"ab\\", true, "=3"},
      {"\"a\rb\nc\"", true, "131:a\rb\nc@1 =2"},
      {"", true, "=2"},
      {"  /* open", true, "=2"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Tokens(c.text, c.comments), c.tokens) << c.text;
}

// The operator table's one lookup by the first two bytes: a pair wins over its first character,
// a first character of pairs that is no operator alone matches nothing, and a pair cut off by the
// end of the text is its first character. Every operator has its own number, found again from
// its symbol; a symbol with more after it, or none at all, has none.
TEST(OperatorTableTest, MatchesByTheFirstTwoBytes) {
  const struct {
    const char* text;
    size_t length;  // bytes of the text the match may see
    const char* match;
  } kCases[] = {
      {"+=x", 3, "+="}, {"+=", 1, "+"},    {"++", 2, "++"}, {"+-", 2, "+"}, {"||", 2, "||"},
      {"|", 1, ""},     {"|x", 2, ""},     {"&&", 1, "&"},  {"&|", 2, "&"}, {"*/", 2, "*/"},
      {"//", 2, "//"},  {"\\\\", 2, "\\"}, {"^", 1, ""},    {"", 0, ""},    {"\x82\xa0", 2, ""},
      {"!=", 2, "!="},  {"=!", 2, "="},
  };
  const COperatorTable operators;
  for (const auto& c : kCases) {
    EXPECT_EQ(operators.MatchAt(c.text, c.text + c.length), c.match) << c.text << " " << c.length;
  }
  std::vector<bool> seen(COperatorTable::kCount + 1, false);
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const char text[2] = {static_cast<char>(first), static_cast<char>(second)};
      const std::string_view match = operators.MatchAt(text, text + 2);
      if (match.empty()) continue;
      const int number = COperatorTable::NumberOf(match);
      ASSERT_GE(number, 1) << match;
      ASSERT_LE(number, COperatorTable::kCount) << match;
      seen[static_cast<size_t>(number)] = true;
      if (match.size() == 1) {
        EXPECT_TRUE(operators.IsSingleCharacterOperator(text[0])) << match;
      }
    }
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), COperatorTable::kCount);
  for (const char* symbol : {"", "+=x", "|", "^", "+++"})
    EXPECT_EQ(COperatorTable::NumberOf(symbol), 0) << symbol;
}

// Line numbers follow CR LF pairs, also inside block comments and after line comments.
TEST(TokenizerTest, LineNumbers) {
  const std::string source = "/* one\r\ntwo\r\n*/ z // x\r\n\r\nw";
  CTokenizer tokenizer(source, true);
  std::string text;
  EXPECT_EQ(tokenizer.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "z");
  EXPECT_EQ(tokenizer.GetLine(), 3);
  EXPECT_EQ(tokenizer.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "w");
  EXPECT_EQ(tokenizer.GetLine(), 5);
  EXPECT_TRUE(tokenizer.IsAtEnd());
}

// A failing read consumes nothing: the same failure comes again.
TEST(TokenizerTest, FailuresConsumeNothing) {
  CTokenizer tokenizer("  ^x", 4, true);
  std::string text;
  EXPECT_EQ(tokenizer.NextToken(text), kTokenNoMatch);
  EXPECT_EQ(tokenizer.NextToken(text), kTokenNoMatch);
  EXPECT_EQ(tokenizer.ReadIdentifier(text), kTokenNoMatch);
  EXPECT_EQ(tokenizer.ReadRawCharacter(text), kTokenSuccess);
  EXPECT_EQ(text, "^");
  EXPECT_EQ(tokenizer.ReadInteger(text), kTokenNoMatch);
  EXPECT_EQ(tokenizer.ReadIdentifier(text), kTokenSuccess);
  EXPECT_EQ(tokenizer.ReadRawCharacter(text), kTokenEnd);

  CTokenizer digits("12ab", 4, true);
  EXPECT_EQ(digits.ReadInteger(text), kTokenNoMatch);
  EXPECT_EQ(digits.ReadNumber(text), kTokenSuccess);
  EXPECT_EQ(text, "12ab");
}

// ExpectSymbol takes the longest operator at the position, and only that one.
TEST(TokenizerTest, ExpectSymbol) {
  CTokenizer tokenizer("-= //", 5, false);
  EXPECT_EQ(tokenizer.ExpectSymbol("-"), kTokenNoMatch);
  EXPECT_EQ(tokenizer.ExpectSymbol("-="), kTokenSuccess);
  EXPECT_EQ(tokenizer.ExpectSymbol("/"), kTokenNoMatch);
  EXPECT_EQ(tokenizer.ExpectSymbol("//"), kTokenSuccess);
  EXPECT_EQ(tokenizer.ExpectSymbol("//"), kTokenEnd);
  CTokenizer word("abc", 3, false);
  EXPECT_EQ(word.ExpectSymbol("abc"), kTokenNoMatch);
}

// NextIs answers whether the next token has that kind and exactly that text, without consuming
// it: a shorter or longer text, or the same text of another kind, is no match. Text tokenizers
// and token files answer alike.
TEST(TokenizerTest, NextIsMatchesKindAndWholeText) {
  const struct {
    const char* text;
    int kind;
    const char* symbol;
    bool expected;
  } kCases[] = {
      {"<= x", kTokenOperator, "<=", true},
      {"<= x", kTokenOperator, "<", false},
      {"< x", kTokenOperator, "<=", false},
      {"< x", kTokenOperator, "<", true},
      {"integer", kTokenIdentifier, "int", false},
      {"int x", kTokenIdentifier, "integer", false},
      {"int x", kTokenIdentifier, "int", true},
      {"int x", kTokenOperator, "int", false},
      {"( x", kTokenIdentifier, "(", false},
      {"  \r\n )", kTokenOperator, ")", true},
      {"", kTokenOperator, "", false},
      {"12", kTokenNumber, "12", true},
      {"12", kTokenNumber, "1", false},
  };
  for (const auto& c : kCases) {
    const std::string text = c.text;
    CTokenizer tokenizer(text, true);
    EXPECT_EQ(tokenizer.NextIs(c.kind, c.symbol), c.expected) << c.text << " / " << c.symbol;
    const std::string file = TokenFileOf(text);
    CTokenFileSource source;
    ASSERT_EQ(LoadTokenFile(file, source), 0) << c.text;
    EXPECT_EQ(source.NextIs(c.kind, c.symbol), c.expected) << c.text << " / " << c.symbol;
    // Nothing was consumed: the whole text still reads as before.
    EXPECT_EQ(Tokens(tokenizer), Tokens(c.text, true)) << c.text;
  }
}

// A skip after a peek takes exactly the peeked token and its line; positions restore exactly.
TEST(TokenizerTest, PeekSkipAndPositions) {
  CTokenizer tokenizer("a\r\n  b c", 8, true);
  std::string text;
  EXPECT_EQ(tokenizer.PeekToken(text), kTokenIdentifier);
  EXPECT_EQ(tokenizer.PeekToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "a");
  tokenizer.SkipToken();
  const CTokenPosition beforeB = tokenizer.GetPosition();
  EXPECT_EQ(tokenizer.PeekToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "b");
  EXPECT_EQ(tokenizer.GetLine(), 1);
  tokenizer.SkipToken();
  EXPECT_EQ(tokenizer.GetLine(), 2);
  EXPECT_EQ(tokenizer.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "c");
  tokenizer.SetPosition(beforeB);
  EXPECT_EQ(tokenizer.GetLine(), 1);
  EXPECT_EQ(tokenizer.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "b");
  // A skip without a peek reads and drops the next token.
  tokenizer.SetPosition(beforeB);
  tokenizer.SkipToken();
  EXPECT_EQ(tokenizer.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "c");
}

// A read right after a peek hands out the peeked token instead of reading it again: every
// reading operation, after any number of peeks, answers, reads and moves exactly as it does
// without them, over texts with every token kind, failures, comments and line ends, for both
// text tokenizers.
TEST(TokenizerTest, ReadsAfterAPeekMatchReadsWithout) {
  const std::string texts[] = {
      "int $a = 12 + b_2.5 % 3;\r\nMove(to = \"bg\\\"x\", c = 'q');",
      "/* one\r\n two */ 12ab <<= >> -= // tail\r\n  \"tab\there\" ^ @",
      "x\r\n\r\n  /* open\r\n comment */ y 'z' \"line\r\nend\" 7",
      "a.b(c[1], d)->e{f} #g !h ~i ?j :k",
  };
  const char* const symbols[] = {";", "(", "=", "<<=", ".", "%", ")"};
  std::mt19937 random(29);
  for (const std::string& text : texts) {
    for (const bool lines : {false, true}) {
      for (int run = 0; run < 20; ++run) {
        COperatorTable operators;
        std::unique_ptr<CTokenSource> plain;
        std::unique_ptr<CTokenSource> peeked;
        if (lines) {
          plain =
              std::make_unique<CLineTokenizer>(text.data(), static_cast<int>(text.size()), true);
          peeked =
              std::make_unique<CLineTokenizer>(text.data(), static_cast<int>(text.size()), true);
        } else {
          plain = std::make_unique<CTokenizer>(text, true);
          peeked = std::make_unique<CTokenizer>(text, true);
        }
        plain->SetOperatorTable(operators);
        peeked->SetOperatorTable(operators);
        for (int step = 0; step < 40; ++step) {
          for (int peeks = static_cast<int>(random() % 3); peeks > 0; --peeks) {
            std::string ignored = "unchanged";
            peeked->PeekToken(ignored);
          }
          const int operation = static_cast<int>(random() % 10);
          const char* symbol = symbols[random() % std::size(symbols)];
          std::string plainText = "kept";
          std::string peekedText = "kept";
          const auto apply = [&](CTokenSource& source, std::string& out) {
            switch (operation) {
              case 0: return source.NextToken(out);
              case 1: return source.ReadString(out);
              case 2: return source.ReadCharacter(out);
              case 3: return source.ReadIdentifier(out);
              case 4: return source.ReadNumber(out);
              case 5: return source.ReadInteger(out);
              case 6: return source.ReadOperator(out);
              case 7: return source.ExpectSymbol(symbol);
              case 8: source.SkipToken(); return -1;
              default: return source.PeekToken(out);
            }
          };
          const int plainResult = apply(*plain, plainText);
          const int peekedResult = apply(*peeked, peekedText);
          const std::string where =
              text + " step " + std::to_string(step) + " operation " + std::to_string(operation);
          ASSERT_EQ(peekedResult, plainResult) << where;
          ASSERT_EQ(peekedText, plainText) << where;
          ASSERT_EQ(peeked->GetLine(), plain->GetLine()) << where;
          ASSERT_EQ(peeked->GetPosition().offset, plain->GetPosition().offset) << where;
        }
      }
    }
  }
}

// A lone lead byte at the end is a one-byte token; nothing is read beyond the text.
TEST(TokenizerTest, LoneLeadByteAtTheEnd) {
  const std::string bytes = "a \x82";
  CTokenizer tokenizer(bytes, true);
  std::string text;
  EXPECT_EQ(tokenizer.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(tokenizer.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "\x82");
  EXPECT_TRUE(tokenizer.IsAtEnd());
  EXPECT_EQ(tokenizer.GetPosition().offset, 3);
  tokenizer.SetBuffer("x", 1, true);
  EXPECT_EQ(tokenizer.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "x");
}

TEST(TokenizerTest, NegativeLengthIsFatal) {
  EXPECT_EQ(FatalReports([] { CTokenizer tokenizer("x", -1, true); }),
            std::vector<std::string>{"Internal Error 10279-466"});
  EXPECT_EQ(FatalReports([] { CLineTokenizer tokenizer("x", -1, true); }),
            std::vector<std::string>{"Internal Error 10271-439"});
  EXPECT_EQ(FatalReports([] { CTokenizer("x", 1, true).SetBuffer("x", -2, true); }),
            std::vector<std::string>{"Internal Error 10279-466"});
}

// A line-by-line reader: tokens stop at the line end until NextLine.
TEST(LineTokenizerTest, ReadsLineByLine) {
  CLineTokenizer tokenizer("a, b\r\nc", 7, true);
  std::string text;
  EXPECT_EQ(tokenizer.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(tokenizer.ExpectSymbol(","), kTokenSuccess);
  EXPECT_EQ(tokenizer.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "b");
  EXPECT_EQ(tokenizer.NextToken(text), kTokenLineEnd);
  EXPECT_EQ(tokenizer.ExpectSymbol(","), kTokenLineEnd);
  EXPECT_TRUE(tokenizer.IsAtLineEnd());
  EXPECT_FALSE(tokenizer.NextLine());
  EXPECT_TRUE(tokenizer.IsAtLineStart());
  EXPECT_EQ(tokenizer.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "c");
  EXPECT_EQ(tokenizer.GetLine(), 2);
  EXPECT_EQ(tokenizer.NextToken(text), kTokenEnd);
  EXPECT_TRUE(tokenizer.IsAtEnd());
}

// Blank lines, comments (a block comment runs over lines) and the rest of a line.
TEST(LineTokenizerTest, CommentsBlankLinesAndRestOfLine) {
  const std::string text = "# head\r\n\r\nx /* open\r\nstill\r\n*/ y // tail\r\nlast line";
  CLineTokenizer tokenizer(text.data(), static_cast<int>(text.size()), true);
  std::string token;
  EXPECT_TRUE(tokenizer.StartsWith("#"));
  EXPECT_FALSE(tokenizer.StartsWith("#x"));
  EXPECT_FALSE(tokenizer.StartsWith("\xa0"));
  EXPECT_TRUE(tokenizer.NextLine());  // the blank second line
  EXPECT_FALSE(tokenizer.NextLine());
  EXPECT_EQ(tokenizer.NextToken(token), kTokenIdentifier);
  EXPECT_EQ(token, "x");
  EXPECT_EQ(tokenizer.NextToken(token), kTokenLineEnd);
  EXPECT_FALSE(tokenizer.NextLine());  // the comment closes on line 5, before y
  EXPECT_EQ(tokenizer.GetLine(), 5);
  EXPECT_EQ(tokenizer.NextToken(token), kTokenIdentifier);
  EXPECT_EQ(token, "y");
  EXPECT_TRUE(tokenizer.IsAtLineEnd());
  EXPECT_FALSE(tokenizer.NextLine());
  EXPECT_EQ(tokenizer.ReadRestOfLine(token), kTokenSuccess);
  EXPECT_EQ(token, "last line");
  EXPECT_EQ(tokenizer.ReadRestOfLine(token), kTokenEnd);
  EXPECT_TRUE(tokenizer.StartsWith("anything"));  // nothing is left to differ
}

// A block comment open at a line end stays open into the lines NextLine moves to.
TEST(LineTokenizerTest, BlockCommentAcrossSeveralLines) {
  const std::string text = "/*\r\n\r\nstill */\r\nz";
  CLineTokenizer tokenizer(text.data(), static_cast<int>(text.size()), true);
  std::string token;
  EXPECT_EQ(tokenizer.NextToken(token), kTokenLineEnd);
  EXPECT_TRUE(tokenizer.NextLine());
  EXPECT_EQ(tokenizer.GetLine(), 3);
  EXPECT_FALSE(tokenizer.NextLine());
  EXPECT_EQ(tokenizer.NextToken(token), kTokenIdentifier);
  EXPECT_EQ(token, "z");
  EXPECT_EQ(tokenizer.GetLine(), 4);
}

// A token file written by the writer replays the tokens, kinds and lines of the text.
TEST(TokenFileTest, WriterOutputReplaysTheText) {
  const std::string script =
      "func Main() {\r\n  x += 12.5% ; /* note\r\n */ s = \"a\\\"b\";\r\n  @Go(c='q')\r\n}";
  CTokenFileSource source;
  ASSERT_EQ(LoadTokenFile(TokenFileOf(script), source), 0);
  COperatorTable operators;
  CTokenizer tokenizer(script, true);
  tokenizer.SetOperatorTable(operators);
  // The text tokenizer reports the line before skipping; compare the lines each token stood on.
  std::vector<std::string> fromText, fromFile;
  for (std::string text; !tokenizer.IsAtEnd();) {
    const int line = tokenizer.GetLine();
    const int kind = tokenizer.NextToken(text);
    fromText.push_back(std::to_string(kind) + ":" + text + "@" + std::to_string(line));
  }
  for (std::string text; !source.IsAtEnd();) {
    const int line = source.GetLine();
    const int kind = source.NextToken(text);
    fromFile.push_back(std::to_string(kind) + ":" + text + "@" + std::to_string(line));
  }
  EXPECT_EQ(fromFile, fromText);
  EXPECT_EQ(fromFile.back(), "133:}@5");
  EXPECT_EQ(fromFile[14], "131:a\"b@3");
}

// The writer refuses text the tokenizer cannot read, with the line.
TEST(TokenFileTest, WriterReportsUnreadableText) {
  std::vector<CTokenRecord> tokens;
  CTokenizeFailure failure;
  EXPECT_FALSE(TokenizeScript("a\r\nb ^", tokens, failure));
  EXPECT_EQ(failure.code, kTokenNoMatch);
  EXPECT_EQ(failure.line, 2);
  EXPECT_FALSE(TokenizeScript("\"open\r\n\"", tokens, failure));
  EXPECT_EQ(failure.code, kTokenMalformed);
}

// Loading from the folder's pack archive, as the compiler does.
TEST(TokenFileTest, LoadsFromThePackArchive) {
  CPackWriter writer(5);
  writer.AddMember("Main.tkn", TokenFileOf("go(1)"), true);
  WriteBaseFile("Scripts.dat", writer.Build("Scripts.dat"));
  CTokenFileSource source;
  ASSERT_EQ(source.Load(CFilePath("Scripts\\main.TKN")), 0);
  std::string text;
  EXPECT_EQ(source.NextToken(text), kTokenIdentifier);
  EXPECT_EQ(text, "go");
  EXPECT_EQ(source.Load(CFilePath("Scripts\\missing.tkn")), 1);
}

// Header checks and damaged files.
TEST(TokenFileTest, HeaderAndDamage) {
  const std::string header = "TOKENSET" + Words({100});
  const struct {
    std::string bytes;
    int result;
  } kCases[] = {
      {header + Words({0}), 0},
      {"TOKENSEt" + Words({100, 0}), 2},
      {"XOKENSET" + Words({100, 0}), 2},
      {"TOKENSET" + Words({101, 0}), 3},
  };
  for (const auto& c : kCases) {
    CTokenFileSource source;
    EXPECT_EQ(LoadTokenFile(c.bytes, source), c.result);
  }
  CTokenFileSource empty;
  ASSERT_EQ(LoadTokenFile(header + Words({0}), empty), 0);
  std::string text;
  EXPECT_TRUE(empty.IsAtEnd());
  EXPECT_EQ(empty.NextToken(text), kTokenEnd);
  EXPECT_EQ(empty.GetLine(), -1);

  CTokenFileSource damaged;
  EXPECT_THROW(LoadTokenFile(header + Words({0x7FFFFFFF, 1}) + "\x81x", damaged), CException_IO);
  EXPECT_THROW(LoadTokenFile(header + Words({1, 1}) + std::string("\x85no-nul", 7), damaged),
               CException_IO);
}

// Typed reads check the stored kind; positions come back after the end.
TEST(TokenFileTest, TypedReadsAndPositions) {
  auto record = [](int line, int kind, const std::string& text) {
    return Words({line}) + std::string(1, static_cast<char>(kind)) + text + std::string(1, '\0');
  };
  const std::string bytes = "TOKENSET" + Words({100, 5}) + record(1, 133, "(") +
                            record(2, 131, "(") + record(3, 130, "1A") + record(4, 200, "odd") +
                            record(9, 129, "id");
  CTokenFileSource source;
  ASSERT_EQ(LoadTokenFile(bytes, source), 0);
  std::string text;
  const CTokenPosition start = source.GetPosition();
  EXPECT_EQ(source.ExpectSymbol("("), kTokenSuccess);
  EXPECT_EQ(source.ExpectSymbol("("), kTokenNoMatch);
  EXPECT_EQ(source.ReadString(text), kTokenSuccess);
  EXPECT_EQ(source.ReadInteger(text), kTokenNoMatch);
  EXPECT_EQ(source.ReadNumber(text), kTokenSuccess);
  EXPECT_EQ(text, "1A");
  EXPECT_EQ(source.PeekToken(text), 200);
  EXPECT_EQ(source.PeekToken(text), 200);
  EXPECT_EQ(source.ReadIdentifier(text), kTokenNoMatch);
  source.SkipToken();
  EXPECT_EQ(source.GetLine(), 9);
  EXPECT_EQ(source.NextToken(text), kTokenIdentifier);
  EXPECT_TRUE(source.IsAtEnd());
  source.SkipToken();
  EXPECT_EQ(source.ReadOperator(text), kTokenEnd);
  EXPECT_EQ(source.ExpectSymbol("("), kTokenEnd);
  source.SetPosition(start);
  EXPECT_EQ(source.GetLine(), 1);
  EXPECT_EQ(source.ReadOperator(text), kTokenSuccess);
}

// A stored kind that equals a failure code is still a record: reading it moves on, so a reader
// that loops until the end always gets there.
TEST(TokenFileTest, StoredKindOfAFailureCodeStillMovesOn) {
  auto record = [](int line, int kind, const std::string& text) {
    return Words({line}) + std::string(1, static_cast<char>(kind)) + text + std::string(1, '\0');
  };
  const std::string bytes = "TOKENSET" + Words({100, 3}) + record(1, kTokenEnd, "x") +
                            record(2, 0, "y") + record(3, 129, "id");
  CTokenFileSource source;
  ASSERT_EQ(LoadTokenFile(bytes, source), 0);
  std::string text;
  EXPECT_EQ(source.NextToken(text), kTokenEnd);
  EXPECT_EQ(text, "x");
  EXPECT_EQ(source.GetLine(), 2);
  EXPECT_EQ(source.NextToken(text), 0);
  EXPECT_EQ(source.NextToken(text), kTokenIdentifier);
  EXPECT_TRUE(source.IsAtEnd());
  EXPECT_EQ(source.NextToken(text), kTokenEnd);
}

// A loaded token file keeps a few bytes per record besides its texts (a record is six bytes in the
// file), so a large file does not grow many times over in memory.
TEST(TokenFileTest, LoadedRecordsStaySmall) {
  if (HeldHeapBytes() < 0) GTEST_SKIP() << "the allocator does not report its live bytes";
  constexpr int kRecords = 100000;
  std::string bytes = "TOKENSET" + Words({100, kRecords});
  for (int i = 0; i < kRecords; ++i) bytes += Words({i}) + std::string("\x81x", 3);
  CSerialStream stream(false);
  stream.LoadFromBytes(bytes.data(), bytes.size(), CFilePath("tokens.bin"));
  CTokenFileSource source;
  const long long before = HeldHeapBytes();
  ASSERT_EQ(source.LoadFromStream(stream), 0);
  const long long held = HeldHeapBytes() - before;
  EXPECT_LE(held, kRecords * (12 + 2) + 4096);
  std::string text;
  source.SetPosition(CTokenPosition{0, kRecords - 1});
  EXPECT_EQ(source.GetLine(), kRecords - 1);
  EXPECT_EQ(source.NextToken(text), 0x81);
  EXPECT_EQ(text, "x");
}
