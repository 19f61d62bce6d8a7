#!/usr/bin/env bash
# The README's test command and what CI runs (.ci/run). Installs what is missing, then
# configures, builds and tests two builds, with warnings as errors:
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer, small-object pool off
#   release  optimised as players run it, small-object pool on, benchmarks built
# Every fuzz target's seed files replay as tests in both. ccache serves the compiler when it is
# installed. Each stage prints its elapsed time; a summary of all of them ends the log.
# VELMORA_JOBS caps the parallel compile and test jobs (default: one per processor).
#
# A test stage runs beside the next build: many tests wait on a real clock or a real window (the
# window journeys, the killed and replayed runs) and leave the processors idle meanwhile, which
# the build takes up. The tests must pass on loaded processors anyway. The stage beside prints
# its log once it has ended, so that the two logs do not interleave.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${VELMORA_JOBS:-$(nproc)}"
timings=()
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

# stage NAME COMMAND...: runs the command between two lines naming the stage, the second with
# its elapsed time (also when it fails, which ends the run).
stage() {
  local name="$1"
  shift
  local begin=$SECONDS status=0
  echo "==> $name"
  "$@" || status=$?
  timings+=("$(printf '%-22s %5d s' "$name" $((SECONDS - begin)))")
  echo "==> $name: $((SECONDS - begin)) s$([ $status -eq 0 ] || echo ", failed ($status)")"
  return $status
}

# stage_beside NAME COMMAND...: starts the stage in the background, its log kept aside;
# finish_beside waits for it, prints its log and its time, and answers its status.
beside_name=""
beside_pid=""
stage_beside() {
  beside_name="$1"
  shift
  local begin=$SECONDS
  (
    status=0
    "$@" || status=$?
    echo "$((SECONDS - begin)) $status" >"$logs/beside.end"
    exit $status
  ) >"$logs/beside.log" 2>&1 &
  beside_pid=$!
  echo "==> $beside_name (beside the next stage, its log follows once it ends)"
}
finish_beside() {
  local status=0
  wait "$beside_pid" || status=$?
  echo "==> $beside_name: its log"
  cat "$logs/beside.log"
  local took=0
  [ -s "$logs/beside.end" ] && read -r took _ <"$logs/beside.end"
  timings+=("$(printf '%-22s %5d s' "$beside_name" "$took")")
  echo "==> $beside_name: $took s$([ $status -eq 0 ] || echo ", failed ($status)")"
  rm -f "$logs/beside.end"
  return $status
}

started=$SECONDS
stage "install dependencies" scripts/install-deps.sh --bench --fuzz

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The tests write below a temporary folder of the stage's own, which must be empty afterwards,
# and leave nothing of the program's (named velmora...) in /tmp: a /tmp of their own where the
# machine allows one, so that other programs' entries there do not count (test_stage.sh).
test_stage() { scripts/test_stage.sh ctest --preset "$1" -j "$jobs"; }

stage "configure asan" cmake --preset asan -DVELMORA_WERROR=ON "${launcher[@]}"
stage "build asan" cmake --build --preset asan -j "$jobs"
stage_beside "test asan" test_stage asan
status=0
{ stage "configure release" cmake --preset release -DVELMORA_WERROR=ON "${launcher[@]}" &&
  stage "build release" cmake --build --preset release -j "$jobs"; } || status=$?
finish_beside || status=$?
[ $status -eq 0 ] || exit $status

stage_beside "test release" test_stage release
{ stage "configure fuzz" cmake --preset fuzz -DVELMORA_WERROR=ON "${launcher[@]}" &&
  stage "build fuzz" cmake --build --preset fuzz --target fuzzers -j "$jobs"; } || status=$?
finish_beside || status=$?
[ $status -eq 0 ] || exit $status

echo "==> elapsed time of each stage"
printf '%s\n' "${timings[@]}"
printf '%-22s %5d s\n' "all stages" $((SECONDS - started))
