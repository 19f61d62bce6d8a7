// The statement compilers: the instruction layouts of control flow, calls, waits, select and
// ready (offsets and placeholders included), statement marks around labels and unpassed bodies,
// and the table of their syntax errors.

#include <gtest/gtest.h>

#include "compiler_test_support.h"
#include "script/compiler/script_compiler.h"
#include "tests/support/fake_wait_actions.h"

using namespace compiler_test;

namespace {

using CLines = std::vector<std::string>;

// A script with the globals int $g and string $s, and the body as motion M.
std::string MotionText(const std::string& body) {
  return "int $g = 1;\r\nstring $s = \"Move\";\r\nmotion M() { " + body + " }";
}

// The dump of motion M without its frame's push and pop.
CLines BodyOf(const std::string& body) {
  CLines lines = DumpMotion(*CompileMain(MotionText(body), false), "M");
  if (lines.size() < 2) return lines;
  return CLines(lines.begin() + 1, lines.end() - 1);
}

struct CLayoutCase {
  const char* body;
  CLines layout;
};

}  // namespace

// Each statement's instructions: conditional jumps skip forward from the entry after them,
// relative jumps count from the entry after them, placeholders become jumps to the exit or the
// next test and pops of the loop body's blocks, a default body goes last, and a select's choices
// count from the entry after the select action.
TEST(StatementCompileTest, Layouts) {
  CFakeHandlers handlers;
  velmora_test::CFakeWaitFactory waits;
  const CLayoutCase kCases[] = {
      {"while (true) { }", {"30009 skip 1", "10004 -2"}},
      // A break at body entry 1 of 3 leaves past the back jump; a continue there goes to the test.
      {"while (true) { break; Draw(); }",
       {"30009 skip 4", "30022/4/2", "10004 +2", "99004", "10004 -5"}},
      {"while (true) { continue; Draw(); }",
       {"30009 skip 4", "30022/4/2", "10004 -3", "99004", "10004 -5"}},
      {"if (true) Draw(); else { }", {"30009 skip 1", "99004"}},
      {"if (true) Draw(); else Draw();", {"30009 skip 2", "99004", "10004 +1", "99004"}},
      {"do { Draw(); } while (true)", {"99004", "30009 skip 1", "10004 -3"}},
      // A continue in a do goes to the test.
      {"do { continue; } while (true)", {"30022/4/2", "10004 +0", "30009 skip 1", "10004 -4"}},
      // The for's own block (depth 2) holds what its init declares.
      {"for (int $i = 0; $i < 3; $i++) { Draw(); }",
       {"30022/3/2", "30023 $i", "30009 skip 3", "99004", "30015", "10004 -4", "30022/4/2"}},
      {"for (int $i = 0; ; $i++) { continue; }",
       {"30022/3/2", "30023 $i", "30022/4/3", "10004 +0", "30015", "10004 -4", "30022/4/2"}},
      // Without test the back jump goes to the body and only a break leaves.
      {"for (;;) { break; }", {"30022/4/3", "10004 +1", "10004 -3"}},
      {"for ($g = 0; $g < 2; ) Draw();", {"30015", "30009 skip 2", "99004", "10004 -3"}},
      {"switch ($g) { default: { Draw(); } case 1: Draw(); case 2: { } }",
       {"30011 1@0 2@2 default@3", "99004", "10004 +2", "10004 +1", "99004"}},
      // Only the first case's value is compared when a case is read: 2 may come twice.
      {"switch ($g) { case 1: Draw(); case 2: Draw(); case 2: Draw(); }",
       {"30011 1@0 2@2 2@4 default@6", "99004", "10004 +4", "99004", "10004 +2", "99004",
        "10004 +0"}},
      {"select { case \"a\": { Draw(); Draw(); } case \"b\": { } case \"c\": Draw(); }",
       {"30010 select a@0 b@3 c@4", "99004", "99004", "10004 +2", "10004 +1", "99004"}},
      {"select { case \"only\": Draw(); }", {"30010 select only@0", "99004"}},
      {"return;", {"30022/2", "10005"}},
      {"wait 500;", {"10000 500"}},
      {"wait -5;", {"10000 -5"}},
      {"wait $g * 2;", {"30026"}},
      {"WaitKey();", {"30007 WaitKey -1"}},
      {"WaitKey(limit = 0);", {"30007 WaitKey 0"}},
      {"WaitDecor(to = \"*\", action = \"Effect\");", {"30005 WaitDecor * 6"}},
      {"WaitSound(to = \"BGM1\", action = \"Play\");", {"30006 WaitSound BGM1 2"}},
      {"Wait(time = 300);", {"30008 Wait time=300"}},
      {"Wait();", {"30008 Wait"}},
      {"Wait(decor = \"a,b\", decor_action = \"Move\", sound = \"SE*\", sound_action = "
       "\"Volume\");",
       {"30008 Wait decor=a,b/2 sound=SE*/3"}},
      // A wait whose arguments are known only when it runs compiles again then.
      {"WaitDecor(to = \"a\", action = \"Mo\" + \"ve\");", {"30005 WaitDecor a 2"}},
      {"call Sub(n = 2);", {"30024 Sub"}},
      {"far_call \"Lib.txt\", Run(x = $g);", {"30025"}},
      {"quit;", {"30030"}},
      {"finish;", {"30031"}},
      {"label \"here\";", {"10006 here"}},
      {"ready(time = 100) { CreateScrollBar(); }", {"30032", "30033"}},
      {"operate $g = 2;", {"30015"}},
      {"operate { $g = 2; if ($g == 2) $g = 3; }", {"30015", "30009 skip 1", "30015"}},
      {"pass() { Draw(); }", {"99004"}},
      {"unpass while (true) { }", {"30009 skip 1", "10004 -2"}},
  };
  for (const CLayoutCase& c : kCases) EXPECT_EQ(BodyOf(c.body), c.layout) << c.body;
}

// A wait whose value needs the script's variables is compiled again when it runs.
TEST(StatementCompileTest, DeferredWaitCompilesAtRunTime) {
  CFakeHandlers handlers;
  velmora_test::CFakeWaitFactory waits;
  EXPECT_EQ(BodyOf("WaitDecor(to = \"a\", action = $s);"), CLines{"30021"});
}

// With statement marks, a label is a statement of its own, an unpassed body has none, and a
// "pass" inside it has them again.
TEST(StatementCompileTest, MarksAroundLabelsAndUnpassedBodies) {
  CFakeHandlers handlers;
  const auto module = CompileMain(
      "motion L() { Draw(); label \"x\"; Draw(); }\r\n"
      "motion U() { unpass() { Draw(); pass() { Draw(); } } }\r\n",
      true);
  EXPECT_EQ(
      DumpMotion(*module, "L"),
      (CLines{"30022/1", "30028 #0", "99004", "30029 #0", "30044 #1", "30028 #1", "10006 x",
              "30029 #1", "30044 #2", "30028 #2", "99004", "30029 #2", "30044 #3", "30022/2"}));
  EXPECT_EQ(DumpMotion(*module, "U"),
            (CLines{"30022/1", "99004", "30028 #1", "99004", "30029 #1", "30044 #2", "30022/2"}));
}

// With statement marks, each call stands as a statement of its own (a scene that shows its lines
// through far-called routines gets a position for each line), one after another or after a run
// of commands; an unpassed call has none.
TEST(StatementCompileTest, MarksAroundEachCall) {
  CFakeHandlers handlers;
  const auto module = CompileMain(
      "motion C() { Draw(); far_call \"f.txt\", A(); call G(); unpass() { call G(); } }\r\n"
      "motion G() { }\r\n",
      true);
  EXPECT_EQ(DumpMotion(*module, "C"),
            (CLines{"30022/1", "30028 #0", "99004", "30029 #0", "30044 #1", "30028 #1", "30025",
                    "30029 #1", "30044 #2", "30028 #3", "30024 G", "30029 #3", "30044 #4",
                    "30024 G", "30022/2"}));
  // Without marks a call compiles to the call alone.
  const auto unmarked = CompileMain("motion C() { Draw(); call C(); Draw(); }\r\n", false);
  EXPECT_EQ(DumpMotion(*unmarked, "C"), (CLines{"30022/1", "99004", "30024 C", "99004", "30022/2"}));
}

namespace {

struct CStatementErrorCase {
  std::string text;  // the whole script
  std::string report;
};

CStatementErrorCase InMotion(const std::string& body, const std::string& report) {
  return {MotionText(body), report};
}

}  // namespace

// Every syntax error of the statements shows its own box (source-file id 20507 and the line of the
// check, or the id of the reading operation it called), then the file's "Script Error".
TEST(StatementCompileTest, ErrorTable) {
  CFakeHandlers handlers;
  velmora_test::CFakeWaitFactory waits;
  const CStatementErrorCase kCases[] = {
      InMotion("do { } 5", "Sintax Error 20507-124"),
      InMotion("do { } until (true)", "Sintax Error 20507-126"),
      // Nothing may follow a do's condition: the ";" is the next line's error.
      InMotion("do { } while (true);", "Sintax Error 20510-57"),
      InMotion("for true", "Sintax Error 20507-180"),
      InMotion("for ($g = 1 $g < 2; ) { }", "Sintax Error 20507-210"),
      InMotion("for (; $g < 2 ) { }", "Sintax Error 20507-218"),
      InMotion("for (; ; $g++ { }", "Sintax Error 20507-226"),
      {"motion M() { switch (1) {", "Sintax Error 20507-319"},
      InMotion("switch ($g) { case $g: Draw(); }", "Sintax Error 20507-333"),
      InMotion("switch ($g) { case 1: Draw(); case 1: Draw(); }", "Sintax Error 20507-340"),
      InMotion("switch ($g) { case 1: Draw(); case 2: Draw(); case 1: Draw(); }",
               "Sintax Error 20507-340"),
      InMotion("switch ($g) { default: Draw(); default: Draw(); }", "Sintax Error 20507-358"),
      // A case takes one statement: the second is read where a clause should begin.
      InMotion("switch ($g) { case 1: Draw(); Draw(); }", "Sintax Error 20507-370"),
      InMotion("switch ($g) { 5 }", "Sintax Error 20507-375"),
      InMotion("switch ($g) { }", "Sintax Error 20507-382"),
      InMotion("while (true) { switch ($g) { case 1: break; } }", "Sintax Error 20507-428"),
      InMotion("while (true) { switch ($g) { default: { if (true) continue; } } }",
               "Sintax Error 20507-462"),
      InMotion("break;", "Sintax Error 20507-768"),
      InMotion("continue;", "Sintax Error 20507-781"),
      // A ready body is no loop's: a break there is outside every loop.
      InMotion("while (true) { ready() { break; } }", "Sintax Error 20507-768"),
      InMotion("while (true) { break }", "Sintax Error 20503-1091"),
      InMotion("if (1) { }", "Sintax Error 20512-278"),
      {"motion M() { call", "Sintax Error 20507-649"},
      InMotion("call 5;", "Sintax Error 20507-651"),
      InMotion("far_call \"x.txt\" Run();", "Sintax Error 20507-678"),
      {"function int F() { return; }", "Sintax Error 20507-712"},
      {"function float F() { return 1; }", "Sintax Error 20507-717"},
      {"function void F() { return 1; }", "Sintax Error 20507-729"},
      InMotion("return 1;", "Sintax Error 20507-740"),
      InMotion("pass(a = 1) { }", "Sintax Error 20507-858"),
      InMotion("unpass(a = 1) { }", "Sintax Error 20507-904"),
      InMotion("label here;", "Sintax Error 20507-936"),
      InMotion("label \"a\"; label \"a\";", "Sintax Error 20507-940"),
      InMotion("select Draw();", "Sintax Error 20507-492"),
      InMotion("select { case here: Draw(); }", "Sintax Error 20507-526"),
      InMotion("select { case \"a\": Draw(); case \"a\": Draw(); }", "Sintax Error 20507-528"),
      InMotion("select { case \"a\" Draw(); }", "Sintax Error 20507-533"),
      InMotion("select { default: Draw(); }", "Sintax Error 20507-542"),
      InMotion("select { other }", "Sintax Error 20507-546"),
      InMotion("select { 5 }", "Sintax Error 20507-551"),
      InMotion("select { }", "Sintax Error 20507-558"),
      InMotion("while (true) { select { case \"a\": break; } }", "Sintax Error 20507-593"),
      InMotion("ready(time = 1.5) { }", "Sintax Error 20507-832"),
      InMotion("ready() { Draw(); }", "Sintax Error 20510-257"),
      InMotion("wait 1.5;", "Sintax Error 20507-921"),
      InMotion("WaitDecor(action = \"Fade\");", "Sintax Error 20507-974"),
      InMotion("WaitSound(action = \"Loud\");", "Sintax Error 20507-1002"),
      InMotion("Wait(decor_action = \"Fade\");", "Sintax Error 20507-1038"),
      InMotion("Wait(sound_action = \"Loud\");", "Sintax Error 20507-1050"),
      InMotion("WaitKey(limit = \"Soon\");", "Sintax Error 20507-1088"),
  };
  for (const CStatementErrorCase& c : kCases) {
    const CLines reports = FatalReports([&] { CompileMain(c.text, false); });
    EXPECT_EQ(reports.front(), c.report) << c.text;
    EXPECT_EQ(reports.back(), "Script Error 20503-142") << c.text;
  }
}

// Without an installed wait-action factory a wait or select is as unbound as a missing handler.
TEST(StatementCompileTest, WaitsNeedAFactory) {
  CFakeHandlers handlers;
  for (const char* body :
       {"WaitKey();", "select { case \"a\": Draw(); }", "WaitDecor();", "Wait();"}) {
    EXPECT_EQ(FatalReports([&] { CompileMain(MotionText(body), false); }).front(),
              "Sintax Error 20510-268")
        << body;
  }
}
