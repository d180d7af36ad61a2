#!/usr/bin/env bash
# Builds the panel and runs it against a simulated K730 doser on a pseudo-terminal,
# linked as the port COM1 of a demo data prefix in build/demo. Closing the panel stops
# the simulator.
#
# LINE_SMOKE_SECONDS=N makes it a smoke run instead: the panel runs offscreen for N
# seconds and is then ended; the run fails unless the panel was still running by then
# and the simulator received requests from it.
set -euo pipefail
cd "$(dirname "$0")"

smoke_seconds=${LINE_SMOKE_SECONDS:-}
if [[ -n "$smoke_seconds" && ! "$smoke_seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "LINE_SMOKE_SECONDS must be a whole number of seconds: $smoke_seconds" >&2
  exit 2
fi

tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target line-panel k730-sim

panel=build/line/line-panel
demo="$PWD/build/demo"
mkdir -p "$demo"
sim_output="$demo/k730-sim.out"
: >"$sim_output"

build/tools/k730-sim --prefix "$demo" --port COM1 >"$sim_output" &
sim_pid=$!
# Ends the simulator, once, and waits for it so that its last line is written.
stop_simulator() {
  if [[ -n "$sim_pid" ]]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=
  fi
}
trap stop_simulator EXIT
trap 'exit 1' INT TERM HUP

# The simulator prints the line's path once the port entry is in place; wait for that
# line, or for the simulator to end without it.
exec {sim_lines}< <(tail -n +1 -f "$sim_output" --pid="$sim_pid")
if ! read -r -u "$sim_lines" line_path; then
  echo "k730-sim did not start" >&2
  exit 1
fi
exec {sim_lines}<&-
echo "K730 simulator on $line_path"

if [[ -z "$smoke_seconds" ]]; then
  XDG_DATA_HOME="$demo" "$panel"
  exit
fi

# Smoke run. timeout answers 124 when it had to end the panel, which is what a panel
# that kept running does; anything else means the panel ended or failed on its own.
status=0
QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$demo" timeout -k 10 "$smoke_seconds" "$panel" || status=$?
stop_simulator
requests=$(sed -n 's/^requests received: \([0-9][0-9]*\)$/\1/p' "$sim_output")
if ((status != 124)); then
  echo "smoke run failed: the panel ended with status $status before $smoke_seconds s" >&2
  exit 1
fi
if [[ -z "$requests" ]]; then
  echo "smoke run failed: k730-sim did not report the requests it received" >&2
  exit 1
fi
if ((requests == 0)); then
  echo "smoke run failed: the panel sent no request to the simulated doser in $smoke_seconds s" >&2
  exit 1
fi
echo "smoke run passed: the panel ran $smoke_seconds s and sent $requests requests to the simulated doser"
