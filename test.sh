#!/usr/bin/env bash
# Builds the panel and runs every test: a plain build with a smoke run of ./run.sh, then
# one under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a
# short while.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The start command as a new user runs it, ended after a few seconds: fails unless the
# panel kept running and polled the simulated doser.
LINE_SMOKE_SECONDS=5 ./run.sh

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DLINE_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINE_FUZZ=ON
  cmake --build build-fuzz -j "$jobs" --target fuzzers
  mkdir -p build-fuzz/corpus
  pids=()
  for target in build-fuzz/fuzz/fuzz_*; do
    [[ -f "$target" && -x "$target" ]] || continue
    name=$(basename "$target")
    mkdir -p "build-fuzz/corpus/$name"
    # New inputs go to the build folder; the kept seeds start every run from valid frames.
    "$target" -max_total_time=30 -print_final_stats=0 "build-fuzz/corpus/$name" "fuzz/corpus/$name" \
      >"build-fuzz/$name.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
  if ((failed)); then
    tail -n 40 build-fuzz/fuzz_*.log
    echo "fuzzing found a crash" >&2
    exit 1
  fi
  echo "fuzzing: no crash in 30 s per target"
fi
