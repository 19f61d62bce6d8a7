#!/usr/bin/env bash
# The file-scope-name check on small planted sources. Each row plants two sources, a.cpp and
# b.cpp, in one target or in two, and says whether the check must pass them; the check runs once
# over all the rows, each in targets of its own, and must name exactly the name and both files of
# every row that fails.
# Usage: check_file_scope_names_test.sh CHECK_SCRIPT
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

# expected|targets (one: both in one target)|name|a.cpp|b.cpp, lines joined by "~".
rows=(
  "fail|one|kFileId|namespace {~constexpr int kFileId = 1;~}|namespace {~constexpr int kFileId = 2;~}"
  "fail|one|Word|namespace {~int Word(int a) { return a; }~}|namespace {~int Word(const char* a) {~  return 0;~}~}"
  "fail|one|CHelper|namespace {~class CHelper final : public CBase {~ public:~  int kFileId = 1;~};~}|namespace {~struct CHelper;~struct CHelper {};~}"
  "fail|one|Pixel|namespace {~using Pixel = std::uint32_t;~}|namespace {~using Pixel = int;~}"
  "fail|one|kRed|namespace {~enum Colour { kRed, kGreen = 2 };~}|namespace {~template <typename T>~constexpr T kRed{};~}"
  "fail|one|kTable|namespace {~[[maybe_unused]] const char* const kTable[] = {~  \"{\", \"}\"};~}|static int kTable = 0;"
  "fail|one|kRows|namespace {~const struct {~  int a;~} kRows[] = {{1}, {2}};~}|namespace velmora {~const int kRows = 3;~}"
  "fail|one|g_count|static int g_count = 0;|namespace {~int g_count = 0;~}"
  "pass|two|kFileId|namespace {~constexpr int kFileId = 1;~}|namespace {~constexpr int kFileId = 2;~}"
  "pass|one|CLines|namespace {~using CLines = std::vector<std::string>;~}|namespace {~using CLines = vector<string>;~}"
  "pass|one|Run|void CFoo::Run() {~  constexpr int kFileId = 1;~}~int Run(int) { return 0; }|void Run() {~  static int kFileId = 2;~}"
  "pass|one|Word|// namespace { int Word(); }~/* namespace {~int Word() {} */~const char* kText = R\"x(namespace { int Word(); })x\";|namespace {~int Word2() { return '{'; }~}~const char* kText2 = \"} int Word() {\";"
  "pass|one|kMask|namespace {~struct SA {~  static constexpr int kMask = 1;~  int Get() const;~};~}|namespace {~enum class EB { kMask };~int Get() { return 1'000; }~}~int SA::Get() const { return 0; }"
  "pass|one|kA|#define OPEN { \\~  static int kA = 1;~const char* kText = R\"(~namespace {~int kA = 2;~)\";|namespace {~int kA = 0;~}"
  "pass|one|TEST|TEST(Suite, Case) {~  int x = 0;~}|TEST(Suite, Other) {}~bool operator==(int, int);"
)
expected=""
number=0
for row in "${rows[@]}"; do
  IFS='|' read -r result targets name first second <<< "$row"
  number=$((number + 1))
  mkdir "$tree/r$number"
  printf '%s\n' "${first//\~/$'\n'}" > "$tree/r$number/a.cpp"
  printf '%s\n' "${second//\~/$'\n'}" > "$tree/r$number/b.cpp"
  other="r$number"
  [ "$targets" = two ] && other="r$number-b"
  # One path absolute, one relative to the tree; the rows that pass are also listed alone.
  printf 'r%s\t%s/r%s/a.cpp\n%s\tr%s/b.cpp\n' "$number" "$tree" "$number" "$other" "$number" |
    tee -a "$tree/all.txt" >> "$tree/$result.txt"
  if [ "$result" = fail ]; then
    expected+="$name: r$number/a.cpp, r$number/b.cpp (r$number)"$'\n'
  fi
done
expected="$(printf '%s' "$expected" | sort)"

bad=0
if output="$(bash "$check" "$tree" "$tree/all.txt" 2>&1)"; then got=passed; else got=failed; fi
if [ "$got" != failed ] || [ "$output" != "$expected" ]; then
  printf 'all rows: the check %s, saying\n%s\ninstead of failing with\n%s\n' "$got" "$output" \
    "$expected"
  bad=1
fi
if ! output="$(bash "$check" "$tree" "$tree/pass.txt" 2>&1)" || [ -n "$output" ]; then
  printf 'the rows that pass: the check failed, saying\n%s\n' "$output"
  bad=1
fi
exit "$bad"
