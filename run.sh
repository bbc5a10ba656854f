#!/usr/bin/env bash
# Builds the game (incrementally) and starts it. Arguments are passed to the game.
# With no display the game runs headless.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)" --target zelvar zelvar-tool

args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found; running headless (SDL offscreen driver)."
  export SDL_VIDEODRIVER=offscreen
  has_headless=0; has_frames=0
  for a in "${args[@]}"; do
    [ "$a" = "--headless" ] && has_headless=1
    [ "$a" = "--frames" ] && has_frames=1
  done
  [ $has_headless -eq 1 ] || args+=(--headless)
  [ $has_frames -eq 1 ] || args+=(--frames 600)
fi
exec build/default/zelvar "${args[@]}"
