#!/usr/bin/env bash
# Start-up as whole processes, medians of N runs, each beside a bare SDL2 program that opens a 640 x 480
# window, fills it and quits:
#   bare     bench/bare_sdl_window
#   help     quarn --help
#   front    quarn headless, on the sample title, to its front page and out (a script that moves the mouse
#            once the page is up; the program closes half a second of its clock after that)
# Usage: bench/startup.sh [runs] (default 21). The build folder is $QUARN_STARTUP_BUILD (default build/rel, a
# Release build without sanitizers, configured here when it is missing). Without a display the SDL program
# draws through SDL_VIDEODRIVER (default dummy: the offscreen driver brings up EGL, which
# costs more than the whole bare program).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-21}
build=${QUARN_STARTUP_BUILD:-build/rel}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUARN_SANITIZE=OFF -DQUARN_BENCH=ON >/dev/null
else
  cmake "$build" >/dev/null # a folder configured before bare_sdl_window existed learns of it
fi
cmake --build "$build" -j 8 --target quarn make_sample_title bare_sdl_window >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/sample_title/make_sample_title" "$build/app" "$work/cd" "$work/drives.txt" >/dev/null
export QUARN_DRIVES="$work/drives.txt"
export QUARN_CONFIG_DIR="$work/config"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}; fi
echo "200 move 1 1" >"$work/front.txt"

bare=("$build/bench/bare_sdl_window")
help=("$build/app/quarn" --help)
front=("$build/app/quarn" --backend=headless "--input=$work/front.txt")

# Milliseconds of one whole run of the command, its output thrown away; a failed run stops the script.
run_ms() {
  local start end
  start=$EPOCHREALTIME
  if ! "$@" >/dev/null 2>"$work/stderr"; then
    echo "startup.sh: $* failed:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  awk -v a="${start/./}" -v b="${end/./}" 'BEGIN { printf "%.3f\n", (b - a) / 1000 }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One warm-up run each, so that every measured run finds the files in the page cache and the program's own
# cache of face matches written; then the three commands take turns, so that a disturbance of the machine
# falls on all of them alike.
for name in bare help front; do
  declare -n command=$name
  run_ms "${command[@]}" >/dev/null
done
for ((i = 0; i < runs; ++i)); do
  for name in bare help front; do
    declare -n command=$name
    run_ms "${command[@]}" >>"$work/$name.ms"
  done
done

bare_ms=$(median <"$work/bare.ms")
printf '%-44s %8s ms\n' "bare SDL2 window (bare_sdl_window)" "$bare_ms"
for name in help front; do
  ms=$(median <"$work/$name.ms")
  case $name in
  help) label="quarn --help" ;;
  front) label="quarn to its front page (headless)" ;;
  esac
  printf '%-44s %8s ms  %5.1fx bare\n' "$label" "$ms" "$(awk -v a="$ms" -v b="$bare_ms" 'BEGIN { print a / b }')"
done
echo "(medians of $runs runs)"
