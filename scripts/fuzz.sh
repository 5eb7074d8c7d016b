#!/usr/bin/env bash
# Runs every libFuzzer target for SECONDS seconds each (default 600) with ASan and UBSan, from
# its seed corpus; new inputs land in build/fuzz/corpus/<name>, findings in build/fuzz/findings.
# Copy a finding into fuzz/corpus/<name>/ once fixed, so the replay test keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${SECONDS_PER_TARGET:-${1:-600}}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSHIFTBOT_FUZZ=ON -DSHIFTBOT_SANITIZE=ON -DSHIFTBOT_BENCH=OFF
targets=$(ls fuzz/targets/*.cpp | xargs -n1 basename | sed 's/\.cpp$//')
for t in $targets; do cmake --build build/fuzz --target "fuzz_$t"; done
mkdir -p build/fuzz/findings
for t in $targets; do
  mkdir -p "build/fuzz/corpus/$t"
  echo "== fuzz_$t for ${seconds}s"
  # A dictionary of the format's words, where there is one, lets it build valid documents.
  dict=()
  [ -f "fuzz/dicts/$t.dict" ] && dict=(-dict="fuzz/dicts/$t.dict")
  "build/fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="build/fuzz/findings/$t-" "build/fuzz/corpus/$t" "fuzz/corpus/$t"
done
