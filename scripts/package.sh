#!/usr/bin/env bash
# Builds the Debian package of kwquery (Release, no tests) and prints its path last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKWQ_BUILD_TESTS=OFF
cmake --build "$build" --target kwquery
(cd "$build" && cpack -G DEB) >&2
ls "$PWD/$build"/kwquery_*.deb | tail -n 1
