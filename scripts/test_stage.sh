#!/usr/bin/env bash
# test_stage.sh COMMAND...: runs a test command as check.sh's test stages do, and fails when the
# command fails or left something behind. The command gets a fresh folder of its own as TMPDIR,
# which must be empty afterwards; nor may an entry named velmora... have appeared in /tmp itself,
# where a path that ignores TMPDIR would land.
#
# Where the machine lets a user make a mount namespace (unshare), the command runs with a /tmp of
# its own, bound over the shared one: only what the command made is seen there, whatever other
# programs of the machine do in /tmp meanwhile. Elsewhere, or with VELMORA_SHARED_TMP=1, the
# entries that appeared in the shared /tmp while the command ran are counted, those of any other
# program among them. The first line on standard error says which /tmp the command had.
# VELMORA_STAGE_TMP names another folder to stand for /tmp (the check's own test has one).
set -euo pipefail
shared_tmp="${VELMORA_STAGE_TMP:-/tmp}"

own="$(mktemp -d)"
trap 'rm -rf "$own"' EXIT
# The /tmp of the command's own, when it has one, and its TMPDIR inside it.
mkdir -m 1777 "$own/tmp"
mkdir "$own/tmp/tests"

velmora_in() { find "$1" -mindepth 1 -maxdepth 1 -name 'velmora*' -printf '%f\n' | sort; }

# own_tmp COMMAND...: runs the command with the /tmp of its own bound over the shared one.
own_tmp() {
  unshare --mount --map-root-user \
    sh -c 'mount --bind "$1" "$2" && TMPDIR="$2/tests" && export TMPDIR && shift 2 && exec "$@"' \
    sh "$own/tmp" "$shared_tmp" "$@"
}

status=0
if [ "${VELMORA_SHARED_TMP:-0}" != 1 ] && command -v unshare >/dev/null &&
   own_tmp true 2>/dev/null; then
  echo "the tests run with a /tmp of their own" >&2
  own_tmp "$@" || status=$?
  appeared="$(velmora_in "$own/tmp")"
else
  echo "the tests run with the shared /tmp" >&2
  before="$(velmora_in "$shared_tmp")"
  TMPDIR="$own/tmp/tests" "$@" || status=$?
  appeared="$(comm -13 <(printf '%s\n' "$before") <(velmora_in "$shared_tmp") | sed '/^$/d')"
fi

if [ -n "$(ls -A "$own/tmp/tests")" ]; then
  echo "the tests left this behind in the temporary folder:" >&2
  ls -lA "$own/tmp/tests" >&2
  [ $status -ne 0 ] || status=1
fi
if [ -n "$appeared" ]; then
  echo "the tests left this behind in /tmp, past TMPDIR:" >&2
  echo "$appeared" >&2
  [ $status -ne 0 ] || status=1
fi
exit $status
