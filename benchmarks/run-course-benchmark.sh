#!/usr/bin/env bash
# Builds the games, the benchmarks and the floor program (Release) and reports the frame cost of
# each of a game's screens on the real OpenGL path, each figure with its ratio to the floor program
# measured in the same run. Headless by default (SDL's offscreen driver; Mesa draws in software
# unless a GPU driver is there); set DISPLAY and SDL_VIDEODRIVER=x11 for a real window. CORES (a
# taskset list such as 0,1) pins the run, the floor's included, to those cores.
# Usage: benchmarks/run-course-benchmark.sh [brakmere|oltava] [frames per screen (600)] [idle seconds (10)]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/bench
game=${1:-brakmere}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_BENCHMARKS=ON -DVQ_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" --target "$game" course_benchmark floor_program -j "${JOBS:-4}"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
pin=()
if [ -n "${CORES:-}" ]; then pin=(taskset -c "$CORES"); fi
exec "${pin[@]}" "$dir/benchmarks/course_benchmark" "$game" "${2:-600}" "${3:-10}" "$PWD/$dir/bin/$game"
