#!/usr/bin/env bash
# Checks that no two sources of one target define the same file-scope name. A target compiles its
# sources in batches (a unity build), so every source shares its unnamed namespace, its static
# functions and its namespace-scope constants with the others of its batch: two such names alike
# break the build as soon as a new source puts their files in one batch, or quietly call the other
# file's overload. Prints "name: file, file (target)" for each name defined in two sources of one
# target and fails when there is one.
# Usage: check_file_scope_names.sh ROOT LIST
# LIST holds one "target<TAB>source" a line (the build writes it: batched_sources.txt), a
# source's path absolute or relative to ROOT.
# The names: in an unnamed namespace every function, variable, type, alias and unscoped
# enumerator; elsewhere at namespace scope the static functions and variables, the constants and
# the types. Two aliases of the same type are no clash; operators and macros are left out.
set -euo pipefail
root="$1"
list="$2"
cd "$root"

# The names each source defines, one "source<TAB>name<TAB>alias's type" a line.
names="$(cut -f2 "$list" | sort -u | sed "s|^$PWD/||" | tr '\n' '\0' | xargs -0 -r awk '
  FNR == 1 {
    depth = 0; head = ""; tail = 0; comment = 0; raw = ""; directive = 0; enumText = ""
    enumDepth = 0
  }
  # One name of this file.
  function emit(name, alias) {
    if (name == "" || name ~ /^operator/ || name ~ /^[A-Z][A-Z0-9_]*$/) return
    if (!((FILENAME, name, alias) in seen)) {
      seen[FILENAME, name, alias] = 1
      printf "%s\t%s\t%s\n", FILENAME, name, alias
    }
  }
  function trim(text) {
    gsub(/[ \t]+/, " ", text); sub(/^ /, "", text); sub(/ $/, "", text)
    return text
  }
  # The position of the bracket that closes the one at start (( < [), or 0.
  function closing(text, start,    open, shut, level, i, c) {
    open = substr(text, start, 1)
    shut = open == "(" ? ")" : open == "<" ? ">" : "]"
    level = 0
    for (i = start; i <= length(text); ++i) {
      c = substr(text, i, 1)
      if (c == open) ++level
      else if (c == shut && --level == 0) return i
    }
    return 0
  }
  # Whether the file stands inside an unnamed namespace here.
  function anonymous(    i) {
    for (i = 1; i <= depth; ++i) if (kind[i] == "anon") return 1
    return 0
  }
  # One declaration at namespace scope, up to its ";" (body 0) or its "{" (body 1). Answers what
  # follows its body: 0 the next declaration (after a function), 1 the rest of this one up to its
  # ";" (after a variable), 2 the variables of the type just defined, as in "struct {...} kRows[];"
  # (tailType names the type).
  function declare(text, body,    internal, end, i, c, level, name, before, first, qualifiers) {
    text = trim(text)
    # Templates and attributes ahead of the declaration.
    while (1) {
      if (text ~ /^template ?</) {
        i = index(text, "<"); end = closing(text, i)
        if (!end) return 0
        text = trim(substr(text, end + 1))
      } else if (text ~ /^\[\[/) {
        end = closing(text, 1)
        if (!end) return 0
        text = trim(substr(text, end + 1))
      } else if (text ~ /^(__attribute__|alignas) ?\(/) {
        i = index(text, "("); end = closing(text, i)
        if (!end) return 0
        text = trim(substr(text, end + 1))
      } else break
    }
    if (text == "" || text ~ /^(static_assert|friend|namespace|using namespace)[ (]/) return 0
    internal = anonymous()
    if (text ~ /^using [A-Za-z_][A-Za-z_0-9]* ?=/) {
      name = text; sub(/^using /, "", name); sub(/ ?=.*/, "", name)
      before = text; sub(/^[^=]*= ?/, "", before)
      emit(name, before)
      return 0
    }
    if (text ~ /^using /) return 0
    if (text ~ /^typedef /) {
      name = text; sub(/__attribute__ ?\(\(.*\)\)/, "", name)
      sub(/[^A-Za-z_0-9]*$/, "", name); sub(/.*[^A-Za-z_0-9]/, "", name)
      emit(name, "")
      return 0
    }
    # A type: class, struct, union or enum with its body (a declaration alone defines nothing).
    # What follows its body declares variables of it (tail 2).
    if (text ~ /^((static|const|constexpr) )*(class|struct|union|enum)( |$)/) {
      if (!body) return 0
      name = text
      qualifiers = text; sub(/(class|struct|union|enum)( .*)?$/, "", qualifiers)
      sub(/^((static|const|constexpr) )*/, "", name)
      first = name ~ /^enum( |$)/ && name !~ /^enum (class|struct)( |$)/
      sub(/^(enum (class|struct)|class|struct|union|enum) ?/, "", name)
      while (name ~ /^\[\[/ || name ~ /^(__attribute__|alignas) ?\(/) {
        end = closing(name, name ~ /^\[/ ? 1 : index(name, "("))
        if (!end) return 1
        name = trim(substr(name, end + 1))
      }
      sub(/[ :{].*/, "", name)
      if (name ~ /[<:]/) return 1
      emit(name, "")
      # An unscoped enumeration: its enumerators stand in the enclosing scope.
      if (first) { enumDepth = depth + 1; enumText = "" }
      tailType = qualifiers (name == "" ? "T" : name)
      return 2
    }
    # A function or a variable: its name stands before the first "(", "=" or "[" outside the
    # angle brackets of its type (and the parentheses of decltype and the like).
    level = 0
    for (i = 1; i <= length(text); ++i) {
      c = substr(text, i, 1)
      if (c == "<") { before = substr(text, 1, i - 1); if (before ~ /operator ?$/) return 0; ++level }
      else if (c == ">") --level
      else if (level == 0 && (c == "(" || c == "=" || c == "[")) {
        before = trim(substr(text, 1, i - 1))
        if (c == "(" && before ~ /(^|[^A-Za-z_0-9])(decltype|alignas|noexcept|sizeof|__attribute__)$/) {
          end = closing(text, i)
          if (!end) return 0
          i = end
          continue
        }
        break
      }
    }
    before = trim(substr(text, 1, i - 1))
    if (before !~ /[A-Za-z_0-9]$/) return c != "("
    name = before; sub(/.*[^A-Za-z_0-9:]/, "", name)
    if (name ~ /:/) return c != "("
    if (before ~ /(^| )operator[^ ]*$/) return 0
    # Outside an unnamed namespace a name belongs to its file when static, or a constant.
    if (!internal) {
      if (before ~ /(^| )(extern|inline)( |$)/) return c != "("
      if (before !~ /(^| )static( |$)/ && (c == "(" || before !~ /(^| )(const|constexpr)( |$)/))
        return c != "("
    }
    emit(name, "")
    return !(body && c == "(")
  }
  # The code of one line without its comments, strings and character literals, which keep an
  # empty "" and '' in their place.
  function clean(line,    out, at, c, pre, end, rest) {
    out = ""
    while (line != "") {
      if (comment) {
        at = index(line, "*/")
        if (!at) return out
        line = substr(line, at + 2); comment = 0
        continue
      }
      if (raw != "") {
        at = index(line, raw)
        if (!at) return out
        line = substr(line, at + length(raw)); raw = ""; out = out "\"\""
        continue
      }
      at = match(line, /\/\/|\/\*|["\047]/)
      if (!at) return out line
      c = substr(line, at, 1)
      pre = substr(line, 1, at - 1)
      rest = substr(line, at + 1)
      if (c == "/") {
        if (substr(line, at + 1, 1) == "/") return out pre
        out = out pre " "; comment = 1; line = substr(line, at + 2)
        continue
      }
      if (c == "\"" && pre ~ /(^|[^A-Za-z_0-9])(u8|u|U|L)?R$/) {
        # A raw string, to ")delimiter\"".
        sub(/(u8|u|U|L)?R$/, "", pre)
        end = index(rest, "(")
        raw = ")" substr(rest, 1, end - 1) "\""
        out = out pre; line = substr(rest, end + 1)
        continue
      }
      if (c == "\047" && (out pre) ~ /(^|[^A-Za-z_0-9])[0-9][0-9A-Za-z]*$/) {
        # A digit separator.
        out = out pre; line = rest
        continue
      }
      # A string or a character, to its closing quote.
      while (match(rest, "[\\\\" c "]")) {
        if (substr(rest, RSTART, 1) == c) break
        rest = substr(rest, RSTART + 2)
      }
      out = out pre c c; line = RSTART ? substr(rest, RSTART + 1) : ""
    }
    return out
  }
  {
    line = $0
    if (directive || (!comment && raw == "" && line ~ /^[ \t]*#/)) {
      directive = line ~ /\\$/
      next
    }
    text = clean(line) " "
    while (match(text, /[{};]/)) {
      c = substr(text, RSTART, 1)
      pre = substr(text, 1, RSTART - 1)
      text = substr(text, RSTART + 1)
      if (depth > 0 && kind[depth] == "body") {
        if (enumDepth == depth) enumText = enumText pre
        if (c == "{") kind[++depth] = "body"
        else if (c == "}") {
          if (enumDepth == depth) {
            n = split(enumText, items, ",")
            for (i = 1; i <= n; ++i) {
              item = trim(items[i]); sub(/[ =].*/, "", item)
              emit(item, "")
            }
            enumDepth = 0
          }
          --depth
        }
        continue
      }
      head = head " " pre
      if (tail == 2 && trim(head) != "") {
        head = tailType " " head
        tail = 0
      }
      if (c == ";") {
        if (!tail) declare(head, 0)
        head = ""; tail = 0
      } else if (c == "{") {
        if (trim(head) ~ /^(inline )?namespace ?$/) kind[++depth] = "anon"
        else if (trim(head) ~ /^(inline )?namespace [A-Za-z_][A-Za-z_0-9:]*$/ ||
                 trim(head) ~ /^extern ?""$/)
          kind[++depth] = "named"
        else {
          if (!tail) tail = declare(head, 1)
          kind[++depth] = "body"
        }
        head = ""
      } else {
        if (depth > 0) --depth
        head = ""; tail = 0
      }
    }
    if (depth == 0 || kind[depth] != "body") head = head " " text
    else if (enumDepth == depth) enumText = enumText text
  }
')"

# The names that two sources of one target define.
printf "%s\n" "$names" | awk -F'\t' -v root="$PWD/" '
  FNR == NR {
    if (NF < 2) next
    key = $1 SUBSEP $2
    type = $3; gsub(/std::| /, "", type)
    if (!(key in types)) { count[$1]++; defined[$1, count[$1]] = $2; types[key] = type }
    else if (types[key] != type) types[key] = "\001"
    next
  }
  {
    target = $1; file = $2
    if (index(file, root) == 1) file = substr(file, length(root) + 1)
    if ((target, file) in listed) next
    listed[target, file] = 1
    for (i = 1; i <= count[file]; ++i) {
      name = defined[file, i]
      key = target SUBSEP name
      type = types[file, name]
      if (!(key in files)) { files[key] = file; alias[key] = type; clash[key] = 0; continue }
      files[key] = files[key] ", " file
      if (type == "" || type == "\001" || type != alias[key]) clash[key] = 1
    }
  }
  END {
    bad = 0
    for (key in files) {
      if (!clash[key]) continue
      split(key, part, SUBSEP)
      printf "%s: %s (%s)\n", part[2], files[key], part[1]
      bad = 1
    }
    exit bad
  }
' - "$list" | sort
