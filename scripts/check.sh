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

started=$SECONDS
stage "install dependencies" scripts/install-deps.sh --bench --fuzz

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

for preset in asan release; do
  stage "configure $preset" cmake --preset "$preset" -DVELMORA_WERROR=ON "${launcher[@]}"
  stage "build $preset" cmake --build --preset "$preset" -j "$jobs"
  # The tests write below a temporary folder of the stage's own, which must be empty afterwards,
  # and leave nothing of the program's (named velmora...) in /tmp: a /tmp of their own where the
  # machine allows one, so that other programs' entries there do not count (test_stage.sh).
  stage "test $preset" scripts/test_stage.sh ctest --preset "$preset" -j "$jobs"
done

stage "configure fuzz" cmake --preset fuzz -DVELMORA_WERROR=ON "${launcher[@]}"
stage "build fuzz" cmake --build --preset fuzz --target fuzzers -j "$jobs"

echo "==> elapsed time of each stage"
printf '%s\n' "${timings[@]}"
printf '%-22s %5d s\n' "all stages" $((SECONDS - started))
