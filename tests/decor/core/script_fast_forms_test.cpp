// A script thread's fast paths (the int forms of its loops, tests and steps, the float updates and
// trees of float arithmetic, the copies of one variable into another, and the quiet runs of entries
// that poll nothing) must leave what the general path leaves. Random statement sequences over local
// and global ints, floats and strings (steps, compound assignments, assignments of sums,
// differences, products and quotients, copies, calls of a script function, ifs, for and while
// loops, nested) run in motions compiled twice, once as the engine compiles them and once with the
// general path only; every motion ends by noting each variable, and the notes must be equal.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "script/values/expression_nodes.h"
#include "tests/support/script_packs.h"
#include "tests/support/script_test_scope.h"

namespace {

using velmora_test::CTestScriptScope;

constexpr int kPacks = 100;
constexpr int kMotionsPerPack = 100;

class CSequenceGenerator {
 public:
  explicit CSequenceGenerator(unsigned seed) : m_random(seed) {}

  // A motion "M<number>" of random statements over the locals $l0..$l2 and the globals $g0 and
  // $g1, noting every variable at its end.
  std::string Motion(int number) {
    m_loops = 0;
    std::string text = "motion M" + std::to_string(number) + "() {\r\n";
    text += "  int $l0 = " + Constant() + "; int $l1 = " + Constant() + "; int $l2 = 0;\r\n";
    text += "  float $f0 = " + FloatConstant() + "; float $f1 = -" + FloatConstant() + ";\r\n";
    text += "  string $s0 = \"a\"; string $s1 = \"a text longer than a short string\";\r\n";
    const int count = 3 + Pick(6);
    for (int i = 0; i < count; ++i) text += Statement(2);
    for (const char* name :
         {"$l0", "$l1", "$l2", "$g0", "$g1", "$f0", "$f1", "$gf", "$s0", "$s1", "$gs"})
      text += "  Note(v = " + std::string(name) + ");\r\n";
    return text + "}\r\n";
  }

 private:
  std::string Statement(int depth) {
    if (Pick(4) == 0) return OtherKindStatement();
    const int choice = Pick(depth > 0 ? 10 : 6);
    const std::string target = Variable();
    switch (choice) {
      case 0: return "operate " + target + (Pick(2) == 0 ? "++" : "--") + ";\r\n";
      case 1:
      case 2: {
        const char* const operators[] = {"+=", "-=", "*="};
        return "operate " + target + " " + operators[Pick(3)] + " " + Constant() + ";\r\n";
      }
      case 3: {
        const char* const operators[] = {"+", "-", "*"};
        return "operate " + target + " = " + Operand() + " " + operators[Pick(3)] + " " +
               Operand() + ";\r\n";
      }
      case 4: {
        // A sum of three or four terms, a product with a constant among them, grouped or not:
        // products of two variables leave it to the general path.
        const char* const operators[] = {"+", "-", "*"};
        std::string sum = Operand() + " " + operators[Pick(3)] + " " + Operand();
        if (Pick(2) == 0) sum = "(" + sum + ")";
        sum += std::string(" ") + operators[Pick(2)] + " " + Operand() + " * " + Constant();
        if (Pick(2) == 0) sum += std::string(" ") + operators[Pick(2)] + " " + Operand();
        return "operate " + target + " = " + sum + ";\r\n";
      }
      case 5:
        // A copy, or a call of a script function on ints.
        if (Pick(2) == 0) return "operate " + target + " = " + Operand() + ";\r\n";
        return "operate " + target + " = Mix(" + Operand() + ", " + Operand() + " + 1);\r\n";
      case 6:
      case 7: {
        const char* const tests[] = {"<", ">", "==", "!=", "<=", ">="};
        std::string text = "if (" + Operand() + " " + tests[Pick(6)] + " " + Operand() + ") {\r\n" +
                           Block(depth - 1) + "}";
        if (Pick(2) == 0) text += " else {\r\n" + Block(depth - 1) + "}";
        return text + "\r\n";
      }
      case 8: {
        // The body ends with a compound assignment of the counter (an evaluation of the general
        // path), an int assignment reading it, or nothing: a body of int statements alone runs
        // with the loop's step as whole passes.
        const std::string counter = "$i" + std::to_string(m_loops++);
        std::string text = "for (int " + counter + " = 0; " + counter + " < " +
                           std::to_string(Pick(12)) + "; " + counter + "++) {\r\n" +
                           Block(depth - 1);
        switch (Pick(3)) {
          case 0: text += "operate " + target + " += " + counter + ";\r\n"; break;
          case 1:
            text += "operate " + target + " = " + Operand() + " - " + counter + ";\r\n";
            break;
          default: break;
        }
        return text + "}\r\n";
      }
      default: {
        // The counter is the loop's own, so the loop ends whatever its body does.
        const std::string counter = "$w" + std::to_string(m_loops++);
        return "int " + counter + " = 0;\r\nwhile (" + counter + " < " + std::to_string(Pick(12)) +
               ") {\r\noperate " + counter + " += 1;\r\n" + Block(depth - 1) + "}\r\n";
      }
    }
  }

  // A statement over the floats or the strings: steps, compound assignments of a float constant,
  // a float variable combined with one, copies, and a string made longer (the general path).
  std::string OtherKindStatement() {
    const std::string target = FloatVariable();
    switch (Pick(8)) {
      case 0: return "operate " + target + (Pick(2) == 0 ? "++" : "--") + ";\r\n";
      case 1: {
        const char* const operators[] = {"+=", "-=", "*=", "/="};
        return "operate " + target + " " + operators[Pick(4)] + " " + FloatConstant() + ";\r\n";
      }
      case 2: {
        const char* const operators[] = {"+", "-", "*", "/"};
        return "operate " + target + " = " + FloatVariable() + " " + operators[Pick(4)] + " " +
               FloatConstant() + ";\r\n";
      }
      case 3: return "operate " + target + " = " + FloatVariable() + ";\r\n";
      case 6:
      case 7: {
        // A tree of float arithmetic: a chain from the left, or one with a product on the right.
        const char* const operators[] = {"+", "-", "*"};
        const std::string left = FloatOperand() + " " + operators[Pick(3)] + " " + FloatOperand();
        const std::string right = FloatOperand() + " " + operators[Pick(3)] + " " + FloatOperand();
        return "operate " + target + " = " + left + " " + operators[Pick(3)] + " " +
               (Pick(2) == 0 ? right : "(" + right + ")") + ";\r\n";
      }
      case 4: return "operate " + StringVariable() + " = " + StringVariable() + ";\r\n";
      default: return "operate " + StringVariable() + " = " + StringVariable() + " + \"b\";\r\n";
    }
  }

  std::string Block(int depth) {
    std::string text;
    for (int count = 1 + Pick(3); count > 0; --count) text += Statement(depth);
    return text;
  }

  std::string Variable() {
    const char* const names[] = {"$l0", "$l1", "$l2", "$g0", "$g1"};
    return names[Pick(5)];
  }
  std::string FloatVariable() {
    const char* const names[] = {"$f0", "$f1", "$gf"};
    return names[Pick(3)];
  }
  std::string StringVariable() {
    const char* const names[] = {"$s0", "$s1", "$gs"};
    return names[Pick(3)];
  }
  std::string FloatOperand() { return Pick(3) == 0 ? FloatConstant() : FloatVariable(); }
  std::string FloatConstant() {
    const char* const constants[] = {"0.5", "0.25", "1.5", "3.0", "0.1", "1000000.0"};
    return constants[Pick(6)];
  }
  std::string Operand() { return Pick(3) == 0 ? Constant() : Variable(); }
  std::string Constant() {
    const char* const constants[] = {"0", "1", "2", "3", "7", "100", "46341", "2147483647"};
    return constants[Pick(8)];
  }
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

  std::mt19937 m_random;
  int m_loops = 0;
};

// The values noted by every motion of the pack, run one after the other in one scope, each to
// its end in one frame (the virtual clock goes on between the two sides: times are left out).
std::vector<std::string> RunPack(const std::string& folder, int motions = kMotionsPerPack) {
  CTestScriptScope scope;
  for (int motion = 0; motion < motions; ++motion) {
    scope.Start(folder + "\\Main.txt", "M" + std::to_string(motion));
    scope.RunFrame(16);
    if (!scope.IsScriptStopped()) return {"motion M" + std::to_string(motion) + " did not end"};
  }
  std::vector<std::string> values;
  for (const std::string& note : scope.notes) values.push_back(note.substr(0, note.rfind('@')));
  return values;
}

TEST(ScriptFastFormsTest, RandomStatementSequencesMatchTheGeneralPath) {
  platform::headless::InstallHeadless();
  CSequenceGenerator generator(20261215);
  for (int pack = 0; pack < kPacks; ++pack) {
    std::string text =
        "int $g0 = 5;\r\nint $g1 = -3;\r\nfloat $gf = 2.5;\r\nstring $gs = \"g\";\r\n"
        "function int Mix(int $a, int $b) { $g1 += $a; return $a * 3 - $b; }\r\n";
    for (int motion = 0; motion < kMotionsPerPack; ++motion) text += generator.Motion(motion);
    // Each side gets a pack of its own: a module stays cached while a scope that runs it lives.
    const std::string fastFolder = "Fast" + std::to_string(pack);
    const std::string generalFolder = "General" + std::to_string(pack);
    velmora_test::WriteScriptPack(fastFolder, {{"Main.txt", text}});
    const std::vector<std::string> fast = RunPack(fastFolder);
    velmora_test::WriteScriptPack(generalFolder, {{"Main.txt", text}});
    std::vector<std::string> general;
    {
      CGeneralFormsOnly generalOnly;
      general = RunPack(generalFolder);
    }
    ASSERT_EQ(fast.size(), static_cast<size_t>(kMotionsPerPack) * 11) << text;
    ASSERT_EQ(fast, general) << text;
  }
}

// A for loop whose body is statement forms alone (int updates and assignments, float updates,
// copies of ints, floats and strings) runs whole passes at once, over its variables found once
// for the run: what the general path does must still come out wherever the loop's variables are
// not plain locals of the form's kind, when what they hold changes between runs of the loop,
// when the loop's routine runs again with variables of its own, and where the int arithmetic
// (of a combination or a sum of several terms) wraps.
TEST(ScriptFastFormsTest, LoopsOfStatementFormsMatchTheGeneralPath) {
  platform::headless::InstallHeadless();
  const char* const kMotions[] = {
      // Two statements over locals, the second reading the first's result and the counter.
      "int $s = 0; int $t = 0; for (int $i = 0; $i < 1000; $i++) { operate $s += 2; "
      "operate $t = $s - $i; } Note(v = $s); Note(v = $t);",
      // A global in the body, and a global counter.
      "int $s = 1; for (int $i = 0; $i < 50; $i++) { operate $s += 3; operate $g = $g * $s; } "
      "for ($g = 0; $g < 9; $g++) { operate $s = $s * 3; } Note(v = $s); Note(v = $g);",
      // A variant local read and changed in the body, holding an int, then a float, then an
      // int again between runs of the inner loop.
      "variant $v = 1; int $s = 0; for (int $j = 0; $j < 4; $j++) { "
      "for (int $i = 0; $i < 10; $i++) { operate $s = $s + $i; operate $s += 1; } "
      "if ($j == 1) { operate $v = 0.5; } else { operate $v = $j; } "
      "for (int $k = 0; $k < 3; $k++) { operate $s = $s * 7; } } Note(v = $s); Note(v = $v);",
      // Wrapping past the int range in the body and in the step.
      "int $s = 2147483600; int $t = 0; for (int $i = 2147483640; $i > 100; $i += 3) { "
      "operate $s += 7; operate $t = $s * $i; operate $s *= 3; operate $t -= 1; } "
      "Note(v = $s); Note(v = $t);",
      // The same routine run twice, its loop over fresh locals each time, and a loop whose body
      // changes its own counter.
      "call M5(); call M5(); int $n = 0; for (int $i = 0; $i < 100; $i++) { operate $i = $i + 3; "
      "operate $n++; } Note(v = $n);",
      // The loop entered by M4, twice.
      "int $s = 5; for (int $i = 0; $i < 20; $i++) { operate $s = $i - $s; } Note(v = $s);",
      // Loops that cannot run whole passes (a global in the body) and loops that can, one after
      // the other in one run of quiet entries.
      "int $s = 0; for (int $k = 0; $k < 3; $k++) { "
      "for (int $i = 0; $i < 5; $i++) { operate $g = $g + $i; operate $s += 1; } "
      "for (int $j = 0; $j < 5; $j++) { operate $s = $s * 3; } } Note(v = $s); Note(v = $g);",
      // Every form in one body longer than four statements: strings turned round through each
      // other and copied into themselves, a float copy read by the next update.
      "int $a = 1; int $b = 2; float $f = 0.5; float $h = 0.0; string $s = \"a\"; "
      "string $t = \"a text longer than a short string\"; string $u = \"c\"; "
      "for (int $i = 0; $i < 298; $i++) { operate $a += 3; operate $b = $a * $i; "
      "operate $f *= 1.5; operate $h = $f; operate $s = $t; operate $t = $u; operate $u = $s; "
      "operate $s = $s; operate $f = $h - 0.125; operate $b = $a; } Note(v = $a); Note(v = $b); "
      "Note(v = $f); Note(v = $h); Note(v = $s); Note(v = $t);",
      // Copies the memo cannot serve: from a global string and a global float, into a variant;
      // a float update of a global; and beside them a loop the memo serves, over the same locals.
      "string $s = \"a\"; float $f = 1.0; variant $w = 1; "
      "for (int $k = 0; $k < 2; $k++) { for (int $i = 0; $i < 3; $i++) { operate $s = $gs; "
      "operate $gf += 0.5; operate $f = $gf; operate $w = $s; } "
      "for (int $i = 0; $i < 3; $i++) { operate $f += 0.25; operate $s = $s; } } "
      "Note(v = $s); Note(v = $f); Note(v = $gf); Note(v = $w);",
      // Trees of float arithmetic: a chain, a product on the right, one over a global float,
      // each running in loops whose variables the memo serves and in one it cannot.
      "float $f = 1.0; float $g = 0.5; float $h = 2.0; "
      "for (int $i = 0; $i < 60; $i++) { operate $f = $f * 0.75 + $g; "
      "operate $h = $g - ($f * $h) + 1.5; operate $g = 0.25 * $h - $g * $f; } "
      "for (int $i = 0; $i < 9; $i++) { operate $f = $f * 0.5 + $gf; operate $gf = $gf - $f; } "
      "Note(v = $f); Note(v = $g); Note(v = $h); Note(v = $gf);",
      // Sums of three and four terms, the target among them, wrapping past the int range; a
      // sum with a global term, whose loop cannot run whole passes.
      "int $a = 7; int $b = -3; int $c = 0; "
      "for (int $i = 0; $i < 77; $i++) { operate $c = $a * 46341 + $b - $i; "
      "operate $a = $a + ($b - $c) * 3 + 1; operate $b = $c - $a * 2 + $i - 5; } "
      "for (int $i = 0; $i < 9; $i++) { operate $c = $c * 5 + $g - $i; } "
      "Note(v = $a); Note(v = $b); Note(v = $c);",
      // The longest body that joins its step (sixteen statements), and one past it.
      "int $a = 0; int $b = 0; for (int $i = 0; $i < 40; $i++) { "
      "operate $a += 1; operate $b = $b + $a; operate $a += 1; operate $b = $b + $a; "
      "operate $a += 1; operate $b = $b + $a; operate $a += 1; operate $b = $b + $a; "
      "operate $a += 1; operate $b = $b + $a; operate $a += 1; operate $b = $b + $a; "
      "operate $a += 1; operate $b = $b + $a; operate $a += 1; operate $b = $b * 3; } "
      "for (int $i = 0; $i < 40; $i++) { "
      "operate $a += 1; operate $b = $b + $a; operate $a += 1; operate $b = $b + $a; "
      "operate $a += 1; operate $b = $b + $a; operate $a += 1; operate $b = $b + $a; "
      "operate $a += 1; operate $b = $b + $a; operate $a += 1; operate $b = $b + $a; "
      "operate $a += 1; operate $b = $b + $a; operate $a += 1; operate $b = $b * 3; "
      "operate $a -= 5; } Note(v = $a); Note(v = $b);",
      // Runs of quiet entries between calls of a function that declares a local of a caller's
      // name, stores of call results and of longer texts, and a block that hides a local under
      // another type, in and out of which the loops go: the locals found for one run serve the
      // next only while every name still finds what it found. Besides, a variable added to a call
      // that changes it: its value after the call is the one added.
      "int $s = 1; string $t = \"x\"; for (int $i = 0; $i < 30; $i++) { operate $s = $s + $i; "
      "operate $s = Twice($s); if ($i == 3) { float $s = 0.5; for (int $k = 0; $k < 4; $k++) { "
      "operate $s += 0.25; operate $t = $t; } operate $t = $t + \"y\"; operate $gf = $s; } "
      "operate $s += 1; operate $g = $g + Bump($i); } Note(v = $s); Note(v = $t); "
      "Note(v = $gf); Note(v = $g);",
  };
  std::string text = "int $g = 1;\r\nfloat $gf = 0.5;\r\nstring $gs = \"global\";\r\n"
                     "function int Twice(int $v) { int $s = $v * 2 - 1; return $s; }\r\n"
                     "function int Bump(int $v) { $g += $v * 3; return $v; }\r\n";
  const int count = static_cast<int>(std::size(kMotions));
  for (int motion = 0; motion < count; ++motion)
    text += "motion M" + std::to_string(motion) + "() { " + kMotions[motion] + " }\r\n";
  velmora_test::WriteScriptPack("FusedLoopsFast", {{"Main.txt", text}});
  const std::vector<std::string> fast = RunPack("FusedLoopsFast", count);
  velmora_test::WriteScriptPack("FusedLoopsGeneral", {{"Main.txt", text}});
  std::vector<std::string> general;
  {
    CGeneralFormsOnly generalOnly;
    general = RunPack("FusedLoopsGeneral", count);
  }
  EXPECT_EQ(fast.size(), 37u);
  EXPECT_EQ(fast, general) << text;
}

}  // namespace
