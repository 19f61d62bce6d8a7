#!/usr/bin/env bash
# The README's test command and what CI runs (.ci/run). Installs what is missing, then
# configures, builds and tests two builds, with warnings as errors:
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer, small-object pool off
#   release  optimised as players run it, small-object pool on, benchmarks built
# Every fuzz target's seed files replay as tests in both. ccache serves the compiler when it is
# installed. Each stage prints its elapsed time; a summary of all of them ends the log.
# VELMORA_JOBS caps the parallel compile and test jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${VELMORA_JOBS:-$(nproc)}"
timings=()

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

# The tests write below a temporary folder of this run's own, which must be empty afterwards; nor
# may anything of the program's (named velmora...) have appeared in /tmp itself, where a path that
# ignores TMPDIR would land.
tests_tmp="$(mktemp -d)"
trap 'rm -rf "$tests_tmp"' EXIT
velmora_in_tmp() { find /tmp -maxdepth 1 -name 'velmora*' -printf '%f\n' | sort; }
# temporary_folder_is_empty NAMES: NAMES is what velmora_in_tmp listed before the tests.
temporary_folder_is_empty() {
  local status=0 appeared
  if [ -n "$(ls -A "$tests_tmp")" ]; then
    echo "the tests left this behind in the temporary folder:" >&2
    ls -lA "$tests_tmp" >&2
    status=1
  fi
  appeared="$(comm -13 <(printf '%s\n' "$1") <(velmora_in_tmp) | sed '/^$/d')"
  if [ -n "$appeared" ]; then
    echo "the tests left this behind in /tmp, past TMPDIR:" >&2
    echo "$appeared" >&2
    status=1
  fi
  return $status
}

started=$SECONDS
stage "install dependencies" scripts/install-deps.sh --bench --fuzz

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

for preset in asan release; do
  stage "configure $preset" cmake --preset "$preset" -DVELMORA_WERROR=ON "${launcher[@]}"
  stage "build $preset" cmake --build --preset "$preset" -j "$jobs"
  in_tmp_before="$(velmora_in_tmp)"
  stage "test $preset" env TMPDIR="$tests_tmp" ctest --preset "$preset" -j "$jobs"
  temporary_folder_is_empty "$in_tmp_before"
done

stage "configure fuzz" cmake --preset fuzz -DVELMORA_WERROR=ON "${launcher[@]}"
stage "build fuzz" cmake --build --preset fuzz --target fuzzers -j "$jobs"

echo "==> elapsed time of each stage"
printf '%s\n' "${timings[@]}"
printf '%-22s %5d s\n' "all stages" $((SECONDS - started))
