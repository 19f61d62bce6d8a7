#!/usr/bin/env bash
# Records the demo's recorded plays anew, after a change that alters what the demo draws or when:
# the play and the auto-mode play (tests/program/goldens/demo_run.rec, demo_auto_run.rec), the
# list of the player's files the play leaves (demo_files.txt) and the PNG goldens its replay keeps
# (tests/program/goldens/demo_*.png), in that order, one test at a time. Look at the PNGs before
# committing them. Usage: scripts/rerecord-demo-play.sh [PRESET] (release by default; the build
# folder must have been configured with that preset).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
cmake --build --preset "$preset" -j"${VELMORA_JOBS:-3}" --target program_demo_tests
VELMORA_UPDATE_GOLDENS=1 ctest --preset "$preset" -j1 --output-on-failure \
  -R '^DemoRunTest\.(RecordsThePlay|RecordsTheAutoPlay|ReplaysToTheGoldenHashes)$'
