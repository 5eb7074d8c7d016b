#!/usr/bin/env bash
# Lets the bot play levels headless with several seeds and prints one line a run: level, seed,
# won or not, game seconds it took and metres it travelled.
#   scripts/autoplay-trials.sh [BUILD_DIR] [LEVELS] [SEEDS]
#   scripts/autoplay-trials.sh build/default "0 4 5 9 10 15" "1 2 3 4 5 6 7 8 9 10"
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
levels=${2:-0 4 5 9 10 15}
seeds=${3:-1 2 3 4 5 6 7 8 9 10}
jobs=${JOBS:-$(nproc)}
extra=${EXTRA_ARGS:-}  # more options for every run, e.g. "--content DIR"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/trial.script" <<'SCRIPT'
until value AutoPlay.levelsWon >= 1 within 330
print TimeController_QVD1.timeToCompleteLevel
print AutoPlay.distanceTravelled
SCRIPT

trial() {
    local level=$1 seed=$2 out
    # shellcheck disable=SC2086
    out=$("$build/shiftbot" --headless --autoplay --level "$level" --seed "$seed" $extra \
        --save-dir "$work/save-$level-$seed" --script "$work/trial.script" 2>/dev/null)
    local left metres
    left=$(sed -n 's/.*"TimeController_QVD1.timeToCompleteLevel":\([-0-9.e]*\).*/\1/p' <<<"$out")
    metres=$(sed -n 's/.*"AutoPlay.distanceTravelled":\([-0-9.e]*\).*/\1/p' <<<"$out")
    if [ -n "$left" ]; then
        printf 'level %2d seed %2d won  time-left %6.1f s  distance %7.0f m\n' \
            "$level" "$seed" "$left" "$metres"
    else
        printf 'level %2d seed %2d lost\n' "$level" "$seed"
    fi
}
export -f trial
export build work extra
for level in $levels; do
    for seed in $seeds; do echo "$level $seed"; done
done | xargs -P "$jobs" -n 2 bash -c 'trial "$0" "$1"' | sort -k2,2n -k4,4n
