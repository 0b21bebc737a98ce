#!/usr/bin/env bash
# Builds the games, the floor program and the start-up benchmark (Release), then times each game's
# first presented frame from its exec on a first start, beside the floor program's started the
# same way, in turns (benchmarks/startup_benchmark.cpp). By default in a real X display of its own
# (Xvfb with openbox, as a player's desktop; the packages xvfb and openbox); `offscreen` runs it
# headless with SDL's offscreen driver instead.
# Usage: benchmarks/run-startup-benchmark.sh [runs (7)] [x11|offscreen]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/bench
runs=${1:-7}
mode=${2:-x11}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_BENCHMARKS=ON -DVQ_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" --target startup_benchmark -j "${JOBS:-4}" >/dev/null
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
if [ "$mode" = offscreen ]; then
  export SDL_VIDEODRIVER=offscreen
  exec "$dir/benchmarks/startup_benchmark" "$runs" "$PWD/$dir/bin"
fi
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "run-startup-benchmark: needs $tool (xvfb openbox)" >&2; exit 2; }
done
scratch=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$scratch/display")"
unset SDL_VIDEODRIVER
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1
"$dir/benchmarks/startup_benchmark" "$runs" "$PWD/$dir/bin"
