#!/usr/bin/env bash
# Checks the floors: every quoted include of a source under a floor (or under tools/) against
# the order the floors stand in. Prints "file:line: what" for each include that reaches too high
# and fails when there is one.
# Usage: check_floors.sh ROOT FLOOR... (the floors from the lowest to the highest)
set -euo pipefail
root="$1"
shift
cd "$root"

# The folders searched: the floors that exist, and tools/.
folders=()
for folder in "$@" tools; do
  [ -d "$folder" ] && folders+=("$folder")
done

{ grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inl' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${folders[@]}" || [ $? -eq 1 ]; } |
  awk -v floors="$*" '
    BEGIN {
      count = split(floors, floor, " ")
      for (i = 1; i <= count; ++i) level[floor[i]] = i
      # tools/ stands on the floors up to script/compiler.
      toolsReach = level["script/compiler"]
      bad = 0
    }
    # The floor a path lies in: the longest floor that is a prefix of it; "" for none.
    function floorOf(path,    i, best) {
      best = ""
      for (i = 1; i <= count; ++i) {
        if (index(path, floor[i] "/") == 1 && length(floor[i]) > length(best)) best = floor[i]
      }
      return best
    }
    function report(message) {
      printf "%s:%s: %s\n", file, line, message
      bad = 1
    }
    {
      # file:line:text; a path holds no colon.
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      text = substr(rest, length(line) + 2)
      target = text; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)

      from = (index(file, "tools/") == 1) ? "tools" : floorOf(file)
      to = floorOf(target)
      if (to == "") {
        if (target ~ /^(tests|bench|fuzz|demo|tools)\//) {
          if (!(from == "tools" && target ~ /^tools\//))
            report("includes " target ", outside the floors and tools/")
        }
        next
      }
      if (from == "tools") {
        if (level[to] > toolsReach) report("includes " target " from " to "/, above the floors tools/ stands on")
        next
      }
      if (level[to] > level[from]) {
        report("includes " target " from " to "/, a floor above " from "/")
      } else if ((from == "decor/library" || from == "text") && to == "app") {
        report("includes " target " from app/, which " from "/ reaches through CStageShell")
      } else if (target ~ /^platform\/(headless|sdl)\//) {
        match(target, /^platform\/[a-z]+\//)
        if (from != "program" && index(file, substr(target, 1, RLENGTH)) != 1)
          report("includes " target " from a platform backend, which only program/ includes")
      }
    }
    END { exit bad }
  '
