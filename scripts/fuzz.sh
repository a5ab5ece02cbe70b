#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a given time, starting from its
# seed corpus (which holds the inputs of every fault found so far).
#   bash scripts/fuzz.sh [seconds per target, default 30] [target ...]
# A failing target leaves its input under build/fuzz/artifacts/; the script runs the other
# targets and then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run fuzz
seconds=${1:-30}
shift || true

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DKWQ_BUILD_FUZZ=ON -DKWQ_BUILD_GUI=OFF -DKWQ_BUILD_TESTS=OFF
cmake --build build/fuzz -j"$(nproc)"

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=($(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//'))
mkdir -p build/fuzz/artifacts
failed=()
for target in "${targets[@]}"; do
  # Work on a copy of the seed corpus so that runs never change the repository.
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$target" ] && cp -r "fuzz/corpus/$target/." "$work/"
  log="build/fuzz/$target.log"
  echo "== $target: ${seconds}s"
  if "build/fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="build/fuzz/artifacts/$target-" \
    "$work" >"$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
  else
    tail -n 60 "$log"
    failed+=("$target")
  fi
  rm -rf "$work"
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzz targets failed: ${failed[*]} (inputs under build/fuzz/artifacts/)"
  exit 1
fi
