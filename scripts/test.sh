#!/usr/bin/env bash
# Sets up, builds and runs every test: the content check, unit tests and end-to-end scripts.
set -euo pipefail
cd "$(dirname "$0")/.."
# CI installs once for both of its builds.
[ -n "${SHIFTBOT_DEPS_INSTALLED:-}" ] || bash scripts/install-deps.sh
preset=${PRESET:-default}
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
"build/$preset/shiftbot" --check-content
ctest --preset "$preset" -j "$(nproc)"
