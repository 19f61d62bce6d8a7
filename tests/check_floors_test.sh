#!/usr/bin/env bash
# The floor check on a small tree: a floor "low", then inside "top" two rooms side by side (a, b),
# a room c above them and top's own files above c. Each row plants one include and says whether
# the check must pass it; a failure must name the planted file.
# Usage: check_floors_test.sh CHECK_FLOORS_SCRIPT
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

rows=(
  "pass low/x.cpp low/low.h"
  "pass top/a/x.cpp low/low.h"
  "pass top/a/x.cpp top/a/own.h"
  "pass top/c/x.cpp top/a/a.h"
  "pass top/x.cpp top/c/c.h"
  "fail low/x.cpp top/a/a.h"
  "fail top/a/x.cpp top/c/c.h"
  "fail top/a/x.cpp top/b/b.h"
  "fail top/c/x.cpp top/top.h"
)
bad=0
for row in "${rows[@]}"; do
  read -r expected file target <<< "$row"
  rm -rf "$tree"/*
  mkdir -p "$tree"/low "$tree"/top/a "$tree"/top/b "$tree"/top/c
  mkdir -p "$(dirname "$tree/$file")"
  printf '#include "%s"\n' "$target" > "$tree/$file"
  if output="$(bash "$check" "$tree" low top/a,top/b top/c top 2>&1)"; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ] || { [ "$got" = fail ] && [[ "$output" != "$file:1: "* ]]; }; then
    echo "$file including $target: expected $expected, got $got: $output"
    bad=1
  fi
done
exit "$bad"
