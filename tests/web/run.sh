#!/usr/bin/env bash
# The browser build's tests (ctest label "web"; `make web-test`):
#   run.sh build            builds the web version (scripts/web.sh --build)
#   run.sh node NAME        tests/e2e/NAME.script against the wasm under node
#   run.sh browser OUT      the page in headless Chromium (browser_driver.mjs), pictures in OUT
# Without the web toolchain (emscripten, node 20, Chromium) they are skipped (exit 77) with a
# note of what is missing; with CI=true that is a failure instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
what=${1:?build, node NAME or browser OUT}

missing=()
command -v emcc >/dev/null || missing+=("emscripten")
node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
[ "$node_major" -ge 20 ] || missing+=("node 20 or later")
if [ "$what" = browser ] && ! command -v chromium >/dev/null; then missing+=("chromium"); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "web test skipped: the web toolchain is missing (${missing[*]}); scripts/web.sh installs it" >&2
  if [ "${CI:-}" = true ]; then echo "CI=true: a skipped web test is a failure" >&2; exit 1; fi
  exit 77
fi

case "$what" in
  build)
    exec bash "$root/scripts/web.sh" --build ;;
  node)
    exec bash "$root/scripts/web.sh" --e2e-only "${2:?script name}" ;;
  browser)
    exec node --experimental-websocket --no-warnings "$root/tests/web/browser_driver.mjs" \
      --site "$root/build/web" --tests "$root/tests" --out "${2:-$root/build/web/browser-test}" ;;
  *) echo "unknown: $what" >&2; exit 2 ;;
esac
