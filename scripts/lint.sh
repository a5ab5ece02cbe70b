#!/usr/bin/env bash
# Layout and lint: every C++ file as .clang-format lays it out, and clang-tidy's checks
# (.clang-tidy) over the engine (src/ but gui/) and tests/support. Fails on any finding.
# The Qt layer is left to the compiler's warnings, which keeps the run to minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run test lint

git ls-files '*.h' '*.cpp' | xargs clang-format-14 --dry-run --Werror

# The compile commands of the engine and its tests.
cmake -S . -B build/lint -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKWQ_BUILD_GUI=OFF >/dev/null
start=$(date +%s)
run-clang-tidy-14 -p build/lint -j"$(nproc)" -quiet "$PWD/(src/(?!gui/)|tests/support/).*\.cpp$"
echo "clang-tidy: $(( $(date +%s) - start )) s"
