#!/usr/bin/env bash
# Builds the panel and runs it against a simulated K730 doser on a pseudo-terminal,
# linked as the port COM1 of a demo data prefix in build/demo. Closing the panel stops
# the simulator.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target line-panel k730-sim

demo="$PWD/build/demo"
mkdir -p "$demo"
sim_output="$demo/k730-sim.out"
: >"$sim_output"

build/tools/k730-sim --prefix "$demo" --port COM1 >"$sim_output" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
trap 'exit 1' INT TERM HUP

# The simulator prints the line's path once the port entry is in place; wait for that
# line, or for the simulator to end without it.
exec {sim_lines}< <(tail -n +1 -f "$sim_output" --pid="$sim_pid")
if ! read -r -u "$sim_lines" line_path; then
  echo "k730-sim did not start" >&2
  exit 1
fi
echo "K730 simulator on $line_path"

XDG_DATA_HOME="$demo" build/line-panel
