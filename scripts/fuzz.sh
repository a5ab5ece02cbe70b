#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a given time.
#   bash scripts/fuzz.sh [seconds per target, default 30] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
seconds=${1:-30}
shift || true

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DKWQ_BUILD_FUZZ=ON -DKWQ_BUILD_GUI=OFF -DKWQ_BUILD_TESTS=OFF
cmake --build build/fuzz -j"$(nproc)"

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=($(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//'))
for target in "${targets[@]}"; do
  # Work on a copy of the seed corpus so that runs never change the repository.
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$target" ] && cp -r "fuzz/corpus/$target/." "$work/"
  echo "== $target: ${seconds}s"
  "build/fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 "$work" 2>&1 | tail -n 12
  rm -rf "$work"
done
