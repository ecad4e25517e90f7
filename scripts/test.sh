#!/usr/bin/env bash
# Builds everything and runs every test: the unit and screen tests, the end-to-end
# tests in tmux, and a bounded smoke run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}  # JOBS=4 bash scripts/test.sh keeps a shared machine usable

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKF_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

# Fuzz smoke runs: each target gets a fixed number of inputs from its seed corpus.
if command -v clang++ >/dev/null 2>&1 && ls fuzz/*.cpp >/dev/null 2>&1; then
  CXX=clang++ cmake -S . -B build-fuzz -DKF_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j"$jobs" --target fuzz_targets
  for target in build-fuzz/fuzz_*; do
    case "$target" in *.log) continue ;; esac
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target"); name=${name#fuzz_}
    corpus=$(mktemp -d)
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
    echo "fuzz smoke: $name"
    "$target" -runs="${FUZZ_RUNS:-20000}" -max_len=8192 "$corpus" >"build-fuzz/fuzz_$name.log" 2>&1 \
      || { tail -n 40 "build-fuzz/fuzz_$name.log"; echo "fuzz target $name failed"; exit 1; }
    rm -rf "$corpus"
  done
  echo "fuzz smoke runs passed"
fi
