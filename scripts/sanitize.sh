#!/usr/bin/env bash
# The engine and GUI tests under AddressSanitizer + UndefinedBehaviorSanitizer, and the tests
# that run workers and list commands on several threads under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run test

# The GUI tests run offscreen against the system's Qt, which is not built with the sanitizers:
# what Qt or the browser library report in their own code is suppressed in scripts/sanitizers/,
# each entry with its reason. Nothing of ours is suppressed.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKWQ_WERROR=ON \
  "-DKWQ_SANITIZE=address;undefined"
cmake --build build/asan -j"$(nproc)"
suppressions="$PWD/scripts/sanitizers"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:suppressions=$suppressions/ubsan.supp"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
browser_tests="LoginWindowTest|SignInFlowTest"
ASAN_OPTIONS=detect_leaks=1 \
  ctest --test-dir build/asan --output-on-failure --timeout 900 -j"$(nproc)" -L "engine|gui" \
  -E "$browser_tests"
# The sign-in window's tests run the browser library, which frees some objects through a
# base class of another size when a page closes: ASan's new/delete size check is off for
# these tests alone, every other check stays on.
ASAN_OPTIONS=detect_leaks=1:new_delete_type_mismatch=0 \
  ctest --test-dir build/asan --output-on-failure --timeout 900 -j"$(nproc)" -R "$browser_tests"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKWQ_BUILD_GUI=OFF -DKWQ_WERROR=ON \
  -DKWQ_SANITIZE=thread
cmake --build build/tsan -j"$(nproc)"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build/tsan --output-on-failure --timeout 900 -j"$(nproc)" -L threads
