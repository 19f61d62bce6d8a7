#!/usr/bin/env bash
# Checks that a base name names one thing: no two tracked source files of different folders
# outside tests/, bench/ and fuzz/ share a base name ("main" aside), so that a name in an include
# line, a build log or a report points at one file. Prints each shared name with its folders and
# fails when there is one.
# Usage: check_base_names.sh ROOT
set -euo pipefail
cd "$1"

# Names still shared while their renames are pending; each is reported if it is shared more.
allowed=" clock:foundation,platform text_encoding:foundation,platform "

git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.inl' |
  grep -vE '^(tests|bench|fuzz)/' |
  awk -v allowed="$allowed" -F/ '
    {
      name = $NF; sub(/\.[^.]*$/, "", name)
      folder = $0; sub(/\/[^\/]*$/, "", folder)
      if (name == "main" || seen[name, folder]++) next
      folders[name] = count[name] ? folders[name] "," folder : folder
      count[name]++
    }
    END {
      bad = 0
      for (name in count) {
        if (count[name] < 2 || index(allowed, " " name ":" folders[name] " ") > 0) continue
        printf "%s: in %s\n", name, folders[name]
        bad = 1
      }
      exit bad
    }
  '
