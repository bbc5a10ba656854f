#!/usr/bin/env bash
# Installs what is missing, builds the default and sanitize presets from scratch if needed,
# and runs the whole test suite on both.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

for preset in default sanitize; do
  echo "=== preset: $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS"
  ctest --preset "$preset" -j "$JOBS"
done
