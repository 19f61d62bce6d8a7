#!/usr/bin/env bash
# Checks the floors: every quoted include of a source under a floor (or under tools/) against
# the order the floors stand in. Prints "file:line: what" for each include that reaches too high
# and fails when there is one.
# Usage: check_floors.sh ROOT FLOOR... (the floors from the lowest to the highest)
# A floor may be a folder inside another floor's folder (game/data inside game): a file belongs to
# the longest floor its path starts with. Folders joined by commas (game/hide,game/play) stand on
# one floor side by side: each may include the floors below, never one another.
set -euo pipefail
root="$1"
shift
cd "$root"

# The folders searched: the floors that exist, and tools/.
folders=()
for floor in "$@" tools; do
  IFS=, read -ra rooms <<< "$floor"
  for folder in "${rooms[@]}"; do
    [ -d "$folder" ] && folders+=("$folder")
  done
done

{ grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inl' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${folders[@]}" || [ $? -eq 1 ]; } |
  # A folder inside another floor's folder is searched twice: each include counts once.
  awk '!seen[$0]++' |
  awk -v floors="$*" '
    BEGIN {
      # Every folder of every floor, with the level of its floor and whether it has neighbours.
      levels = split(floors, named, " ")
      count = 0
      for (i = 1; i <= levels; ++i) {
        rooms = split(named[i], room, ",")
        for (j = 1; j <= rooms; ++j) {
          floor[++count] = room[j]
          level[room[j]] = i
          shared[room[j]] = rooms > 1
        }
      }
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
      } else if (level[to] == level[from] && to != from && shared[from]) {
        report("includes " target " from " to "/, which stands beside " from "/ on its floor")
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
