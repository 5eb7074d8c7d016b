#!/usr/bin/env bash
# Memory soak: the bot plays level after level in an offscreen window for SECONDS (default 300)
# while the game's resident memory is read every INTERVAL seconds. Prints the readings, then the
# growth after the first minute (a least-squares slope, MB a minute); exits 1 when it grows by
# more than MAX_SLOPE MB a minute (default 0.5), i.e. when memory is not flat. Not a test: it
# takes minutes (make soak).
#   scripts/soak.sh [BUILD_DIR]     SOAK_SECONDS=300 INTERVAL=10 MAX_SLOPE=0.5 SEED=1
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
seconds=${SOAK_SECONDS:-300}
interval=${INTERVAL:-10}
max_slope=${MAX_SLOPE:-0.5}
seed=${SEED:-1}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/shiftbot" --offscreen --autoplay --seed "$seed" --save-dir "$work/save" --stats \
    >"$work/out.log" 2>&1 &
pid=$!
echo "soak: pid $pid, ${seconds} s, a reading every ${interval} s" >&2
: >"$work/rss"
for ((t = interval; t <= seconds; t += interval)); do
    sleep "$interval"
    kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null) ||
        { echo "soak: the game ended early:" >&2; tail -n 20 "$work/out.log" >&2; exit 1; }
    echo "$t $kb" >>"$work/rss"
    awk -v t="$t" -v kb="$kb" 'BEGIN { printf "soak: %4d s  %7.1f MB\n", t, kb / 1024 }'
done
kill "$pid"
wait "$pid" 2>/dev/null || true
grep -E '^stats:' "$work/out.log" || true

# Memory settles during the first minute (content cached, pools filled); flat means no trend
# after it.
awk -v max="$max_slope" '
    $1 > 60 { n++; x = $1 / 60; y = $2 / 1024; sx += x; sy += y; sxx += x * x; sxy += x * y
              if (n == 1) first = y; last = y }
    END {
        if (n < 3) { print "soak: too few readings after the first minute"; exit 1 }
        slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
        printf "soak: after the first minute %.1f MB -> %.1f MB, trend %+.2f MB a minute (at most %.2f)\n", first, last, slope, max
        exit (slope > max) ? 1 : 0
    }' "$work/rss"
