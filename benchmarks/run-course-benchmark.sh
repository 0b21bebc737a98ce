#!/usr/bin/env bash
# Builds the game and the benchmarks (Release) and reports the frame cost of each of game A's
# screens on the real OpenGL path, headless (SDL's offscreen driver; Mesa draws in software unless
# a GPU driver is there). Usage: benchmarks/run-course-benchmark.sh [frames per screen (600)]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_BENCHMARKS=ON -DVQ_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" --target brakmere course_benchmark -j "${JOBS:-4}"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
exec "$dir/benchmarks/course_benchmark" "${1:-600}" "$PWD/$dir/bin/brakmere"
