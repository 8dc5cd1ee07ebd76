#!/usr/bin/env bash
# Builds the painting code, the drawing window, the tools and their tests
# with ThreadSanitizer in ./build-tsan, then runs the tests that paint on
# several threads and two benchmarks once each. Qt, fontconfig and FreeType
# are not instrumented: what is reported inside them is suppressed (see
# scripts/tsan.supp). Exits non-zero when a race is reported in our code.
# Slow (a full instrumented build of those libraries): not part of CI.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
build="${TSAN_BUILD_DIR:-build-tsan}"
cmake -S . -B "$build" -G Ninja -DPAVRINO_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
targets=(platform_gfx_tests document_draw_tests view_tests effects_tests)
benches=()
for b in document_draw_bench tools_effects_bench; do
  if ninja -C "$build" -t query "$b" >/dev/null 2>&1; then benches+=("$b"); fi
done
cmake --build "$build" -j "$jobs" --target "${targets[@]}" "${benches[@]}"

export QT_QPA_PLATFORM=offscreen
export PAVRINO_SOURCE_DIR="$here"
# halt_on_error=0: every race of a run is listed, the run still fails.
export TSAN_OPTIONS="suppressions=$here/scripts/tsan.supp halt_on_error=0 exitcode=66 second_deadlock_stack=1 history_size=4 ${TSAN_OPTIONS:-}"
failed=()
run() {
  local name="$1"; shift
  echo "== $name $*"
  rm -rf "$build/test-output/$name/profile"
  if ! PAVRINO_PROFILE_DIR="$build/test-output/$name/profile" "$@"; then failed+=("$name"); fi
}
run platform_gfx_tests "$build/platform/gfx/platform_gfx_tests"
run document_draw_tests "$build/document/document_draw_tests"
run view_tests "$build/view/view_tests"
run effects_tests "$build/tools/effects/effects_tests" --gtest_filter='*Distortion*:*Warp*:*Envelope*'
for b in "${benches[@]}"; do
  run "$b" "$build/bench/$b" --benchmark_min_time=0.01
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "ThreadSanitizer or a test failed in: ${failed[*]}"
  exit 1
fi
echo "ThreadSanitizer: no race reported in our code."
