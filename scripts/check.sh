#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs every test under the
# sanitizer build. This is the README's test command and what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
