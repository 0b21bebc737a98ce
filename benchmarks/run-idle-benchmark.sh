#!/usr/bin/env bash
# Frames a second and cores used by each game idling at its main menu in a real X window whose
# driver does not honour the swap interval (Xvfb with openbox, Mesa drawing in software), in full
# screen (the first start's setting) and in a window. Builds the games (Release) unless a built
# folder is given. Each game starts with a new profile: the script waits for the menu, types a name
# into the new-profile window, waits a little more, then counts presents (the device's
# VQ_PRESENT_TALLY lines) and the process's CPU time (/proc/<pid>/stat, utime + stime) over the
# idle period. A screenshot of each run lands in OUT (default /tmp/vq-idle) to check the screen.
# PROFILE_WINDOW=open leaves the new-profile window open over the menu instead, as a player meets
# the game at a first start. MODES (default "fullscreen window") chooses the modes. The floor
# program runs in the same display after each game, its frame of one textured quad paced to 60 a
# second (the floor's idle). The goals: at most one frame a display refresh (60) and at most 1.0 core.
# Usage: benchmarks/run-idle-benchmark.sh [idle seconds (20)] [build folder with bin/<game>]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${2:-}
if [ -z "$build" ]; then
  build=build/bench
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_BENCHMARKS=ON -DVQ_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target brakmere oltava floor_program -j "${JOBS:-4}" >/dev/null
fi
floor_program="$build/benchmarks/floor_program"
[ -x "$floor_program" ] || floor_program=""
profile_window=${PROFILE_WINDOW:-closed}
build=$(cd "$build" && pwd)
out=${OUT:-/tmp/vq-idle}
mkdir -p "$out"
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "run-idle-benchmark: needs $tool (xvfb openbox xdotool imagemagick)" >&2; exit 2; }
done

scratch=$(mktemp -d)
xvfb_pid=""
wm_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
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
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The last tally line: presents so far and the monotonic second it was written.
last_tally() { grep '^presents ' "$1" | tail -n 1 | awk '{print $2, $4}'; }

echo "$(nproc) processors, load average before: $(cut -d' ' -f1-3 /proc/loadavg); new-profile window $profile_window"
printf '%-9s %-11s %8s %7s\n' game mode fps cores
for game in ${IDLE_GAMES:-brakmere oltava}; do
  data_name=$([ "$game" = brakmere ] && echo TheVorlBrakmereQuessit || echo TheVorlOltavaQuessit)
  for mode in ${MODES:-fullscreen window}; do
    home="$scratch/$game-$mode"
    mkdir -p "$home/$data_name"
    # settings.dat of a player who chose the window: volumes 1.0 and 0.75, custom cursor, no
    # full screen, effects on.
    [ "$mode" = window ] && printf '\x00\x00\x80\x3f\x00\x00\x40\x3f\x01\x00\x01' >"$home/$data_name/settings.dat"
    (cd "$build/bin/$game" && exec env XDG_DATA_HOME="$home" VQ_PRESENT_TALLY=1 "./$game" 2>"$home/stderr") &
    game_pid=$!
    wid=$(xdotool search --sync --name Quessit | tail -n 1)
    # Splashes, the sepia intro and loading run by themselves; then the new-profile window.
    sleep "${MENU_WAIT:-20}"
    xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid" || true
    # A click in the middle of the window (inside the new-profile window, on nothing) gives it the
    # keyboard.
    read -r ww wh < <(xdotool getwindowgeometry --shell "$wid" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
    xdotool mousemove --window "$wid" $((ww / 2)) $((wh / 2)) click 1
    sleep 1
    if [ "$profile_window" != open ]; then
      xdotool type --delay 50 Ann
      xdotool key Return
    fi
    sleep 3
    read -r n0 t0 < <(last_tally "$home/stderr")
    c0=$(cpu_ticks "$game_pid")
    w0=$(date +%s.%N)
    sleep "$seconds"
    read -r n1 t1 < <(last_tally "$home/stderr")
    c1=$(cpu_ticks "$game_pid")
    w1=$(date +%s.%N)
    import -window root "$out/$game-$mode.png"
    awk -v n0="$n0" -v t0="$t0" -v n1="$n1" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v hz="$ticks" -v w0="$w0" -v w1="$w1" \
      -v g="$game" -v m="$mode" \
      'BEGIN { printf "%-9s %-11s %8.1f %7.2f\n", g, m, (n1 - n0) / (t1 - t0), (c1 - c0) / hz / (w1 - w0) }'
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
  done
  if [ -n "$floor_program" ]; then
    "$floor_program" 10 "$seconds" 60 >"$scratch/floor" 2>/dev/null || true
    awk '/^idle_fps/{f=$2} /^idle_cores/{c=$2} END{printf "%-9s %-11s %8.1f %7.2f\n", "floor", "quad 60/s", f, c}' "$scratch/floor"
    # The floor's window goes when the server gets to it; a window search meanwhile fails on it.
    sleep 2
  fi
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "screenshots in $out"
