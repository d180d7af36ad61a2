#!/usr/bin/env bash
# Builds the project and runs every benchmark; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target bench_link bench_panel bench_reports
export QT_QPA_PLATFORM=offscreen
./build/bench/bench_link
# The panel's run under X draws on a virtual screen of the panel's size.
xvfb-run -a -s "-screen 0 1024x600x24" ./build/bench/bench_panel
./build/bench/bench_reports
