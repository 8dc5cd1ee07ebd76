#!/usr/bin/env bash
# Builds Pavrino and starts it. Extra arguments go to the program (a .ovn file to open).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/build.sh"
exec "$here/build/app/pavrino" "$@"
