#!/usr/bin/env bash
# Layout and lint: every C++ file as .clang-format lays it out, and clang-tidy's checks
# (.clang-tidy) over every file of src/ (the engine and the Qt layer) and tests/support.
# Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run test lint

git ls-files '*.h' '*.cpp' | xargs clang-format-14 --dry-run --Werror

# The compile commands of the program and its tests; nothing is built.
cmake -S . -B build/lint -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
start=$(date +%s)
run-clang-tidy-14 -p build/lint -j"$(nproc)" -quiet "$PWD/(src|tests/support)/.*\.cpp$"
echo "clang-tidy: $(( $(date +%s) - start )) s"
