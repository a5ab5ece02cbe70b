#!/usr/bin/env bash
# Builds kwquery and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKWQ_BUILD_TESTS=OFF
cmake --build build/release --target kwquery
exec build/release/src/gui/kwquery
