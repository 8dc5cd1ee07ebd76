#!/usr/bin/env bash
# Builds Pavrino with its tests and runs every test (headless).
# Ends by printing how long each phase took.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
t0=$(date +%s)
bash scripts/setup.sh
t1=$(date +%s)
# build.sh runs the (idempotent) setup again: it costs a package query.
bash scripts/build.sh
t2=$(date +%s)
export QT_QPA_PLATFORM=offscreen
# Every run starts from empty settings (the program's, and the toolkit's
# own, such as the file window's last folder) and an empty home folder.
rm -rf build/test-output/*/profile build/test-output/*/config
find build/test-output -mindepth 2 -maxdepth 2 -type d -name home -exec find {} -mindepth 1 -delete \;
jobs="$(nproc 2>/dev/null || echo 2)"
status=0
ctest --test-dir build --output-on-failure -j "$jobs" || status=$?
t3=$(date +%s)
echo "Phases on $jobs cores: set-up $((t1 - t0)) s, build $((t2 - t1)) s, tests $((t3 - t2)) s, in all $((t3 - t0)) s"
exit "$status"
