#!/usr/bin/env bash
# The file-scope-name check on small planted sources. Each row plants two sources, a.cpp and
# b.cpp (with "|" for a line break), in one target or in two, and says whether the check must pass
# them; a failure must name the name and both files.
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
  "pass|one|TEST|TEST(Suite, Case) {~  int x = 0;~}|TEST(Suite, Other) {}~bool operator==(int, int);"
)
bad=0
for row in "${rows[@]}"; do
  IFS='|' read -r expected targets name first second <<< "$row"
  printf '%s\n' "${first//\~/$'\n'}" > "$tree/a.cpp"
  printf '%s\n' "${second//\~/$'\n'}" > "$tree/b.cpp"
  other=x
  [ "$targets" = two ] && other=y
  printf 'x\t%s/a.cpp\n%s\tb.cpp\n' "$tree" "$other" > "$tree/list.txt"
  if output="$(bash "$check" "$tree" "$tree/list.txt" 2>&1)"; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ] ||
     { [ "$got" = fail ] && [ "$output" != "$name: a.cpp, b.cpp (x)" ]; }; then
    echo "$name: expected $expected, got $got: $output"
    printf '  a.cpp: %s\n  b.cpp: %s\n' "$first" "$second"
    bad=1
  fi
done
exit "$bad"
