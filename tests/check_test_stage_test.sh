#!/usr/bin/env bash
# The test stage's check of what the tests leave behind, on small commands, with a folder of this
# test's own standing for /tmp. Each row runs one command under the check and says whether the
# check must pass it and what its report must name. Every row runs with a /tmp of the command's
# own where the machine allows one, and again with the shared /tmp. In one row another program
# (here the command itself, through a descriptor of the shared folder opened before the check
# began) makes a velmora entry in the shared /tmp: with a /tmp of its own the check does not see
# it, with the shared one it must.
# Usage: check_test_stage_test.sh TEST_STAGE_SCRIPT
set -euo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tmp="$work/tmp"
mkdir "$tmp"
exec 9<"$tmp"
export VELMORA_STAGE_TMP="$tmp"

# runs-with expected named command
rows=(
  "any pass - true"
  "any fail - false"
  "any fail left-in-tmpdir touch \"\$TMPDIR/left-in-tmpdir\""
  "any fail velmora-left mkdir $tmp/velmora-left"
  "any pass - mkdir $tmp/other-program-s"
  "any pass - mkdir \"\$TMPDIR/velmora-made\" && rmdir \"\$TMPDIR/velmora-made\""
  "own pass - mkdir /proc/self/fd/9/velmora-beside"
  "shared fail velmora-beside mkdir /proc/self/fd/9/velmora-beside"
)
# Where this process can make a mount namespace of its own, the check must give the command a
# /tmp of its own unless told otherwise.
if command -v unshare >/dev/null && unshare --mount --map-root-user true 2>/dev/null; then
  unshared=own
else
  unshared=shared
fi
bad=0
for shared in 0 1; do
  for row in "${rows[@]}"; do
    read -r mode expected named command <<< "$row"
    rm -rf "${tmp:?}"/* "$tmp"/.[!.]*
    if output="$(VELMORA_SHARED_TMP=$shared bash "$check" sh -c "$command" 2>&1)"; then
      got=pass
    else
      got=fail
    fi
    case "$(head -n 1 <<< "$output")" in
      "the tests run with a /tmp of their own") had=own ;;
      "the tests run with the shared /tmp") had=shared ;;
      *) had=unknown ;;
    esac
    want="$([ "$shared" = 1 ] && echo shared || echo "$unshared")"
    if [ "$had" != "$want" ]; then
      echo "VELMORA_SHARED_TMP=$shared: expected the $want /tmp: $output"
      bad=1
    fi
    [ "$mode" = any ] || [ "$mode" = "$had" ] || continue
    if [ "$got" != "$expected" ] ||
       { [ "$named" != - ] && ! grep -q "\(^\| \)$named$" <<< "$output"; }; then
      echo "$command with the $had /tmp: expected $expected naming $named, got $got: $output"
      bad=1
    fi
  done
done
exit "$bad"
