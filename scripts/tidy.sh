#!/usr/bin/env bash
# clang-tidy with the project's checks (.clang-tidy) over our sources.
#   scripts/tidy.sh               every .cpp below src/, apps/ and tools/ (about 27 minutes on
#                                 2 cores: not part of CI)
#   scripts/tidy.sh --changed [BASE]
#                                 the .cpp files this branch changes against BASE (default
#                                 main), and the .cpp beside each changed header
# PRESET (default "default") names the build whose compile_commands.json is used; JOBS the
# parallel runs. Exit status non-zero when a check fires.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${PRESET:-default}
build=build/$preset
jobs=${JOBS:-$(nproc)}
if [[ ! -f $build/compile_commands.json ]]; then
  cmake --preset "$preset" >/dev/null
fi

files=()
if [[ ${1:-} == --changed ]]; then
  base=${2:-main}
  mapfile -t changed < <(git diff --name-only --diff-filter=d "$(git merge-base "$base" HEAD)" -- \
    'src/*.cpp' 'src/*.h' 'apps/*.cpp' 'apps/*.h' 'tools/*.cpp' 'tools/*.h'; \
    git ls-files --others --exclude-standard -- 'src/*.cpp' 'src/*.h' 'apps/*.cpp' 'tools/*.cpp')
  for f in "${changed[@]}"; do
    case $f in
      *.cpp) files+=("$f") ;;
      *.h) [[ -f ${f%.h}.cpp ]] && files+=("${f%.h}.cpp") ;;
    esac
  done
  if [[ ${#files[@]} -eq 0 ]]; then
    echo "tidy: no changed sources against $base"
    exit 0
  fi
  mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u)
else
  mapfile -t files < <(git ls-files 'src/*.cpp' 'apps/*.cpp' 'tools/*.cpp')
fi

echo "tidy: ${#files[@]} files, $jobs at a time"
# The compile commands are GCC's: clang-tidy is told to let GCC-only warning flags pass.
printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet \
    --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-unused-command-line-argument
