#!/usr/bin/env bash
# Memory soak: the bot plays level after level in an offscreen window for SOAK_SECONDS (default
# 300) while the game's resident memory is read every INTERVAL seconds. Prints the readings, then
# the growth after the first minute and its trend (a least-squares slope, MB a minute); exits 1
# when the last reading is more than MAX_GROWTH percent (default 10) above the first one after
# the first minute, i.e. when memory is not flat. A new world's content, loaded when the bot gets
# there, adds a few MB at once; a leak keeps adding. Not a test: it takes minutes (make soak).
#   scripts/soak.sh [BUILD_DIR]     SOAK_SECONDS=300 INTERVAL=10 MAX_GROWTH=10 SEED=1
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
seconds=${SOAK_SECONDS:-300}
interval=${INTERVAL:-10}
max_growth=${MAX_GROWTH:-10}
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
awk -v max="$max_growth" '
    $1 > 60 { n++; x = $1 / 60; y = $2 / 1024; sx += x; sy += y; sxx += x * x; sxy += x * y
              if (n == 1) first = y; last = y }
    END {
        if (n < 3) { print "soak: too few readings after the first minute"; exit 1 }
        slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
        growth = 100 * (last - first) / first
        printf "soak: after the first minute %.1f MB -> %.1f MB (%+.1f%%, at most %+.0f%%), trend %+.2f MB a minute\n", first, last, growth, max, slope
        exit (growth > max) ? 1 : 0
    }' "$work/rss"
