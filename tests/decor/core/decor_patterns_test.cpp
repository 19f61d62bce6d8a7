// Operations on path patterns: expansion, the six operations and their targets.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "decor/core/decor_bound.h"
#include "decor/core/decor_path.h"
#include "script/values/variant.h"
#include "tests/decor/core/decor_test_support.h"

namespace {

using decor_test::CallLog;
using decor_test::CFakeAction;
using decor_test::CLoggingNode;

CVariant Message(const char* text) {
  CVariant value;
  value.SetString(text);
  return value;
}

// A root with children btnA, btnB, label, menu (holding item1, item2) and title, each logging
// the messages it receives under its name.
class Patterns : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"btnA", "btnB", "label", "menu", "title"}) {
      root.AddChild(name, new CLoggingNode(log, name));
    }
    for (const char* name : {"item1", "item2"})
      root.AddChild(std::string("menu/") + name, new CLoggingNode(log, name));
  }
  CallLog Sent(const std::string& pattern) {
    log.clear();
    root.SendMessageTo(pattern, Message("hello"));
    return log;
  }

  CallLog log;
  CLoggingNode root{log, "root"};
};

// Each pattern reaches its targets once, in name order; names that match nothing are skipped.
TEST_F(Patterns, SendMessageReachesEachTargetOnce) {
  struct SCase {
    const char* pattern;
    CallLog received;
  };
  const SCase kCases[] = {
      {"btn*", {"btnA hello", "btnB hello"}},
      {"menu/*,title", {"item1 hello", "item2 hello", "title hello"}},
      {"title,title", {"title hello"}},
      {"", {"root hello"}},
      {".", {"root hello"}},
      {"menu/..", {"root hello"}},
      {"menu/item1,menu", {"menu hello", "item1 hello"}},
      {"missing,btnB", {"btnB hello"}},
      {"..", {}},
      {"*/item2", {"item2 hello"}},
  };
  for (const SCase& c : kCases) EXPECT_EQ(Sent(c.pattern), c.received) << c.pattern;
}

// Expansion: one entry per first-level name with what remains below it; rests of a name met
// twice are joined in sorted order, an empty rest standing for the decor itself.
TEST_F(Patterns, ExpandPattern) {
  struct SCase {
    const char* pattern;
    std::map<std::string, std::string> expanded;
  };
  const SCase kCases[] = {
      {"a/b/c", {{"a", "b/c"}}},         {"btn*/x", {{"btnA", "x"}, {"btnB", "x"}}},
      {"a,a/x", {{"a", ",x"}}},          {"menu/b,menu/a,t*", {{"menu", "a,b"}, {"title", ""}}},
      {"..,.", {{"..", ""}, {".", ""}}},
  };
  for (const SCase& c : kCases) {
    std::map<std::string, std::string> out{{"stale", "entry"}};
    root.ExpandPattern(c.pattern, out);
    EXPECT_EQ(out, c.expanded) << c.pattern;
  }
}

// Existence: one existing path is enough; the empty pattern exists; "*" needs a child.
TEST_F(Patterns, ExistsPath) {
  EXPECT_TRUE(root.ExistsPath("missing,title"));
  EXPECT_FALSE(root.ExistsPath("missing,menu/missing"));
  EXPECT_TRUE(root.ExistsPath(""));
  EXPECT_TRUE(root.ExistsPath("*"));
  EXPECT_FALSE(root.GetChild("title")->ExistsPath("*"));
  EXPECT_FALSE(root.ExistsPath(".."));
}

// Every target makes its own running copy of one request; the queries take the largest rest
// time and any running action over the targets, 0 and false when nothing matches.
TEST_F(Patterns, ActionsAndQueries) {
  CFakeAction fade(log, "fade", kCategoryOpacity, 300);
  root.RunActionOn("btn*", fade);
  CFakeAction longFade(log, "long", kCategoryOpacity, 900);
  root.RunActionOn("menu/item2", longFade);
  EXPECT_TRUE(root.GetChild("btnA")->IsActionRunning(kChannelOpaque));
  EXPECT_TRUE(root.GetChild("btnB")->IsActionRunning(kChannelOpaque));
  EXPECT_EQ(root.GetRestActionTimeOf("btn*,menu", kChannelOpaque), 900u);
  EXPECT_EQ(root.GetRestActionTimeOf("btnA", kChannelOpaque), 300u);
  EXPECT_EQ(root.GetRestActionTimeOf("missing", kChannelOpaque), 0u);
  EXPECT_EQ(root.GetRestActionTimeOf("", kChannelAll), 900u);
  EXPECT_TRUE(root.IsActionRunningOn("label,btnB", kChannelOpaque));
  EXPECT_FALSE(root.IsActionRunningOn("label,title", kChannelAll));
  EXPECT_FALSE(root.IsActionRunningOn("missing", kChannelAll));
}

// The queries walk a single path straight through the children: they reach the targets the
// messages reach, wildcards at any level, "." and ".." included.
TEST_F(Patterns, QueriesReachTheTargetsOfMessages) {
  const char* const kPatterns[] = {"btn*",    "b*A",     "menu/*",  "*/item2", "*/item9",
                                   "menu/..", "m*/i*1",  ".",       "..",      "x*",
                                   "*",       "menu/i*", "title/*", "*/*/*",   "btn*,menu"};
  for (const char* pattern : kPatterns) {
    EXPECT_EQ(root.ExistsPath(pattern), !Sent(pattern).empty()) << pattern;
  }
  CFakeAction fadeA(log, "a", kCategoryOpacity, 300);
  CFakeAction fadeB(log, "b", kCategoryOpacity, 500);
  CFakeAction fadeItem(log, "i", kCategoryOpacity, 900);
  root.RunActionOn("btnA", fadeA);
  root.RunActionOn("btnB", fadeB);
  root.RunActionOn("menu/item2", fadeItem);
  struct SCase {
    const char* pattern;
    unsigned rest;
  };
  constexpr SCase kRests[] = {{"btn*", 500},   {"b*A", 300},    {"menu/*", 900},
                              {"*/item2", 900}, {"*/item1", 0},  {"menu/..", 900},
                              {"m*/i*1", 0},    {"l*", 0},       {"*", 900}};
  for (const SCase& c : kRests) {
    EXPECT_EQ(root.GetRestActionTimeOf(c.pattern, kChannelOpaque), c.rest) << c.pattern;
    EXPECT_EQ(root.IsActionRunningOn(c.pattern, kChannelOpaque), c.rest != 0) << c.pattern;
  }
}

// Removal by pattern: the targets leave their parents; the empty pattern removes the decor
// itself from its parent; ".." removes the parent; a decor without parent stays.
TEST_F(Patterns, RemoveByPath) {
  root.RemoveByPath("btn*,menu/item1");
  EXPECT_EQ(root.GetChild("btnA"), nullptr);
  EXPECT_EQ(root.GetChild("btnB"), nullptr);
  CDecor* menu = root.GetChild("menu");
  EXPECT_EQ(menu->GetChild("item1"), nullptr);
  EXPECT_NE(menu->GetChild("item2"), nullptr);
  menu->GetChild("item2")->RemoveByPath("");
  EXPECT_TRUE(menu->GetChildren().empty());
  root.GetChild("title")->RemoveByPath("..");  // the root has no parent: nothing happens
  root.RemoveByPath("");
  EXPECT_NE(root.GetChild("title"), nullptr);
  root.GetChild("label")->RemoveByPath("../title");
  EXPECT_EQ(root.GetChild("title"), nullptr);
  root.PurgeRemoved();
  EXPECT_EQ(root.GetRemovedCount(), 0);
}

// A tree as deep as decors may nest: every walk down a path reads each byte of the path about
// once, however deep the path goes, and keeps no level of its own on the stack: a path that goes
// down and up again a hundred thousand times before it names the deepest decor is walked as
// cheaply. The work counted is what the walks read of their paths.
TEST(DeepPatterns, WalksReadTheirPathOnce) {
  CallLog log;
  CLoggingNode root(log, "root");
  const std::string name = "a_level_of_the_tree_with_a_long_name";
  std::string above;
  CDecor* decor = &root;
  for (size_t level = 1; level < kMaxDecorDepth; ++level) {
    auto* child = new CLoggingNode(log, "level");
    decor->AddChild(name, child);
    decor = child;
    above += (above.empty() ? "" : "/") + name;
  }
  std::string there = above;
  for (int i = 0; i < 100000; ++i) there += "/../" + name;
  const auto kLeafOf = [&](const std::string& path) { return path + "/" + name; };
  // Each walk must reach the leaf added at the bound's level (the adding: put it there). Finding
  // and placing name children only: ".." is no step of their paths.
  const struct {
    const char* what;
    bool upward;
    std::function<bool(const std::string&)> walk;
  } kWalks[] = {
      {"adding", true,
       [&](const std::string& path) {
         root.AddChild(kLeafOf(path), new CLoggingNode(log, "leaf"));
         return decor->GetChild(name) != nullptr;
       }},
      {"finding", false,
       [&](const std::string& path) { return root.FindByPath(kLeafOf(path)) != nullptr; }},
      {"descending", false,
       [&](const std::string& path) { return root.FindDescendant(kLeafOf(path)) != nullptr; }},
      {"placing", false,
       [&](const std::string& path) {
         double x = 1, y = 1;
         root.GetPathPosition(kLeafOf(path), x, y);
         return x == 0 && y == 0;
       }},
      {"existing", true, [&](const std::string& path) { return root.ExistsPath(kLeafOf(path)); }},
      {"a wildcard", true, [&](const std::string& path) { return root.ExistsPath(path + "/a_*"); }},
      {"sending", true,
       [&](const std::string& path) {
         log.clear();
         root.SendMessageTo(kLeafOf(path), Message("hello"));
         return log == CallLog{"leaf hello"};
       }},
      {"a list", true,
       [&](const std::string& path) {
         log.clear();
         root.SendMessageTo(kLeafOf(path) + ",missing", Message("hello"));
         return log == CallLog{"leaf hello"};
       }},
      {"querying", true,
       [&](const std::string& path) {
         CFakeAction fade(log, "fade", kCategoryOpacity, 300);
         root.RunActionOn(kLeafOf(path), fade);
         return root.IsActionRunningOn(kLeafOf(path), kChannelOpaque) &&
                root.GetRestActionTimeOf(kLeafOf(path), kChannelOpaque) == 300;
       }},
      {"removing", true,
       [&](const std::string& path) {
         root.RemoveByPath(kLeafOf(path));
         root.PurgeRemoved();
         return decor->GetChildren().empty();
       }},
  };
  for (const std::string* path : {&above, &there}) {
    // The path walked, with the leaf's name and the list's few bytes.
    const uint64_t length = path->size() + name.size() + 16;
    for (const auto& c : kWalks) {
      if (!c.upward && path == &there) continue;
      const uint64_t before = GetDecorPathBytesSplit();
      EXPECT_TRUE(c.walk(*path)) << c.what << ", " << path->size() << " bytes";
      const uint64_t read = GetDecorPathBytesSplit() - before;
      // Querying walks the path three times (to run the action, to ask whether it runs and
      // for its rest time), every other case once.
      EXPECT_LE(read, 3 * length) << c.what << ", " << path->size() << " bytes";
    }
  }
}

}  // namespace
