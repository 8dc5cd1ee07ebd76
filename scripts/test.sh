#!/usr/bin/env bash
# Builds Pavrino with its tests and runs every test (headless).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# Every run starts from empty settings.
rm -rf build/test-output/*/profile
jobs="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir build --output-on-failure -j "$jobs"
