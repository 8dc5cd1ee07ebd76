#!/usr/bin/env bash
# Builds everything (the program, every library and every test program, the
# drawing-window tests included) with AddressSanitizer and UBSan (with the
# check of doubles converted to integers too small to hold them) in
# ./build-asan, then runs the whole CTest suite there. Any memory error or
# undefined behaviour ends the test program that hit it, so the run fails.
# Leaks are not checked: Qt and fontconfig keep caches until exit.
# Slow (a full instrumented Debug build): not part of CI.
#   JOBS=n          parallel build and test jobs (default: number of cores)
#   ASAN_BUILD_DIR  build folder (default: build-asan)
#   extra arguments go to ctest, e.g. `bash scripts/asan.sh -R app_`
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
build="${ASAN_BUILD_DIR:-build-asan}"
# GCC's "undefined" leaves out float-cast-overflow (a double out of range,
# or NaN, converted to an integer): it is asked for by name.
sanitize="address,undefined,float-cast-overflow"
flags="-O1 -g -fsanitize=$sanitize -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow"
# The sanitized twins of the robustness tests would only repeat the
# instrumented build: PAVRINO_SANITIZE is off here.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitize" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=$sanitize" \
  -DPAVRINO_SANITIZE=OFF -DPAVRINO_BUILD_BENCH=OFF >/dev/null
# The build runs instrumented tools too (the signature package of the faces,
# for one): the same options hold for them.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
if ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@"; then
  echo "AddressSanitizer and UBSan: no report in the test suite."
else
  echo "AddressSanitizer, UBSan or a test failed: see the output above."
  exit 1
fi
