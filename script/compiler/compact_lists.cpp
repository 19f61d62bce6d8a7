// The compact lists some commands take as one string: two or four numbers ("padding"), and the
// point lists of the curved moves, written as groups "(x, y)" for points and "{x, y}" for
// control points and tangents.

#include <string>
#include <vector>

#include "script/compiler/script_compiler.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"
#include "script/values/tokenizer.h"
#include "script/values/typed_literal.h"

namespace {

// The lines of the list errors.
constexpr int kLineQuadFirstComma = 544;
constexpr int kLineQuadSecondComma = 558;
constexpr int kLineQuadThirdComma = 561;
constexpr int kLineQuadTrailing = 567;
constexpr int kLineBezierCount = 447;
constexpr int kLineBezierTooFew = 448;
constexpr int kLineHermiteOdd = 490;
constexpr int kLineHermiteTooFew = 491;
constexpr int kLineSplineTooFew = 520;

// A reader over one list text.
class CListReader {
 public:
  explicit CListReader(const std::string& text) : m_tokenizer(text, false) {
    m_tokenizer.SetOperatorTable(m_operators);
  }

  int ReadNumber() {
    int value = 0;
    ParseSignedInteger(m_tokenizer, &value);
    return value;
  }
  void Expect(const char* symbol, int line) {
    if (m_tokenizer.ExpectSymbol(symbol) != 0) RaiseScriptSyntaxError(kCompilerParsingFileId, line);
  }
  bool AtEnd() { return m_tokenizer.IsAtEnd(); }
  // Whether the next token opens a group of that bracket (consumed when it does).
  bool Opens(const char* bracket) { return m_tokenizer.ExpectSymbol(bracket) == 0; }

  // The rest of a group after its opening bracket: x "," y closer.
  CListPoint ReadGroupRest(const char* closer, int commaLine, int closeLine) {
    CListPoint point;
    point.x = ReadNumber();
    Expect(",", commaLine);
    point.y = ReadNumber();
    Expect(closer, closeLine);
    return point;
  }

 private:
  COperatorTable m_operators;
  CTokenizer m_tokenizer;
};

// One group of a point list: its brackets and the lines of its missing "," and closer.
struct CGroupShape {
  const char* opener;
  const char* closer;
  int commaLine;
  int closeLine;
};

// Reads groups in the repeating order of shapes until a token opens no group of the expected
// shape; what follows is ignored.
std::vector<CListPoint> ReadPointGroups(const std::string& text,
                                        std::initializer_list<CGroupShape> shapes) {
  std::vector<CListPoint> points;
  CListReader reader(text);
  for (;;) {
    for (const CGroupShape& shape : shapes) {
      if (!reader.Opens(shape.opener)) return points;
      points.push_back(reader.ReadGroupRest(shape.closer, shape.commaLine, shape.closeLine));
    }
  }
}

}  // namespace

void CScriptCompiler::ParseIntQuad(const std::string& text, int& o1, int& o2, int& o3, int& o4) {
  if (text.empty()) {
    o1 = o2 = o3 = o4 = 0;
    return;
  }
  CListReader reader(text);
  const int a = reader.ReadNumber();
  reader.Expect(",", kLineQuadFirstComma);
  const int b = reader.ReadNumber();
  if (reader.AtEnd()) {
    o1 = a;
    o2 = a;
    o3 = b;
    o4 = b;
    return;
  }
  reader.Expect(",", kLineQuadSecondComma);
  const int c = reader.ReadNumber();
  reader.Expect(",", kLineQuadThirdComma);
  const int d = reader.ReadNumber();
  if (!reader.AtEnd()) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineQuadTrailing);
  o1 = a;
  o2 = b;
  o3 = c;
  o4 = d;
}

void CScriptCompiler::ParseBezierPoints(const std::string& text, std::vector<CListPoint>& out) {
  // An anchor, its two control points, again and again, ending with an anchor.
  out = ReadPointGroups(text, {{"(", ")", 414, 417}, {"{", "}", 427, 430}, {"{", "}", 440, 443}});
  if (out.size() % 3 != 1) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineBezierCount);
  if (out.size() < 4) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineBezierTooFew);
}

void CScriptCompiler::ParseHermitePoints(const std::string& text, std::vector<CListPoint>& out) {
  // Pairs of a point and its tangent.
  out = ReadPointGroups(text, {{"(", ")", 470, 473}, {"{", "}", 483, 486}});
  if (out.size() % 2 != 0) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineHermiteOdd);
  if (out.size() < 4) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineHermiteTooFew);
}

void CScriptCompiler::ParseSplinePoints(const std::string& text, std::vector<CListPoint>& out) {
  out = ReadPointGroups(text, {{"(", ")", 513, 516}});
  if (out.size() < 2) RaiseScriptSyntaxError(kCompilerParsingFileId, kLineSplineTooFew);
}
