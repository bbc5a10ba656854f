#!/usr/bin/env bash
# The browser build (WebAssembly + WebGL 2).
#   ./web.sh            installs what is missing, builds, serves the game on http://localhost:8080/
#   ./web.sh --build    builds only
#   ./web.sh --test     builds and drives the page in headless Chromium (touch), then stops
# Everything comes from Debian 12 packages: emscripten, chromium, and the sources of SDL2, Bullet
# and FreeType (apt-get source), built once with Emscripten under build/web-deps/.
# Settings: ZELVAR_WEB_PORT (8080), ZELVAR_WEB_HOST (127.0.0.1; 0.0.0.0 serves the local network),
# CHROMIUM (the browser for --test; default: found on PATH).
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
MODE=serve
case "${1:-}" in
  "") ;;
  --build) MODE=build ;;
  --test) MODE=test ;;
  -h|--help) sed -n 2,10p "$0"; exit 0 ;;
  *) echo "web.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
esac

DEPS=$ROOT/build/web-deps
OUT=$ROOT/build/web
JOBS=3
PORT=${ZELVAR_WEB_PORT:-8080}
HOST=${ZELVAR_WEB_HOST:-127.0.0.1}

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

find_chromium() {
  if [ -n "${CHROMIUM:-}" ]; then echo "$CHROMIUM"; return; fi
  for c in chromium chromium-browser google-chrome google-chrome-stable; do
    if command -v "$c" >/dev/null 2>&1; then command -v "$c"; return; fi
  done
}

# --- Debian packages -----------------------------------------------------------------------
need=()
command -v emcc >/dev/null 2>&1 || need+=(emscripten)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
command -v dpkg-source >/dev/null 2>&1 || need+=(dpkg-dev)
command -v python3 >/dev/null 2>&1 || need+=(python3)
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
[ -f /usr/include/stb/stb_image.h ] || need+=(libstb-dev)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need+=(fonts-dejavu-core)
[ -f /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf ] || need+=(fonts-droid-fallback)
if [ "$MODE" = test ] && [ -z "$(find_chromium)" ]; then need+=(chromium); fi

SRC_LIST=/etc/apt/sources.list.d/zelvar-web-src.sources
need_sources=0
for p in libsdl2 bullet freetype; do
  ls -d "$DEPS"/src/"$p"-*/ >/dev/null 2>&1 || need_sources=1
done
if [ $need_sources -eq 1 ] && ! grep -rqs '^Types: deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "web.sh: adding Debian source entries in $SRC_LIST"
  $SUDO tee "$SRC_LIST" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  need_update=1
fi
if [ ${#need[@]} -gt 0 ] || [ "${need_update:-0}" = 1 ]; then
  $SUDO apt-get update
  [ ${#need[@]} -eq 0 ] || $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
fi

# Debian's emcc needs Debian's node modules (acorn, ...) even when another node is first on PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# --- dependencies from Debian's sources, built once ----------------------------------------
mkdir -p "$DEPS/src" "$DEPS/prefix"
if [ $need_sources -eq 1 ]; then
  (cd "$DEPS/src" && apt-get source libsdl2 bullet freetype)
fi
srcdir() { ls -d "$DEPS"/src/"$1"-*/ | head -n1; }

build_dep() { # name, cmake arguments...
  local name=$1; shift
  local stamp=$DEPS/prefix/.$name.done
  [ -f "$stamp" ] && return 0
  echo "=== web.sh: building $name with Emscripten ==="
  local b=$DEPS/build-$name
  rm -rf "$b"
  emcmake cmake -S "$(srcdir "$name")" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$DEPS/prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$DEPS/$name.configure.log"
  cmake --build "$b" -j $JOBS >"$DEPS/$name.build.log"
  cmake --install "$b" >"$DEPS/$name.install.log"
  touch "$stamp"
}
build_dep libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
build_dep bullet -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF \
  -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
  -DUSE_SOFT_BODY_MULTI_BODY_DYNAMICS_WORLD=OFF -DBUILD_EGL=OFF -DUSE_GLUT=OFF
build_dep freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

# The header-only libraries, copied so the build never puts the host's /usr/include in front of
# Emscripten's own headers.
for h in nlohmann stb; do
  [ -d "$DEPS/prefix/include/$h" ] || cp -r "/usr/include/$h" "$DEPS/prefix/include/$h"
done

# --- the game ------------------------------------------------------------------------------
t0=$(date +%s)
if [ ! -f "$OUT/build.ninja" ]; then
  emcmake cmake -S . -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVAR_WEB_DEPS="$DEPS/prefix" \
    -DZELVAR_BUILD_TESTS=OFF -DZELVAR_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$OUT" -j $JOBS --target zelvar
echo "web.sh: game built in $(( $(date +%s) - t0 )) s; files in $OUT/site:"
(cd "$OUT/site" && ls -l index.html zelvar.js zelvar.wasm zelvar.data | awk '{printf "  %-12s %9d bytes\n", $9, $5}')
gz=0
for f in zelvar.js zelvar.wasm zelvar.data index.html; do gz=$(( gz + $(gzip -9c "$OUT/site/$f" | wc -c) )); done
echo "web.sh: download size, gzip-compressed: $(( gz / 1024 )) KiB"

case "$MODE" in
  build) ;;
  serve)
    echo "web.sh: serving http://$HOST:$PORT/ (Ctrl+C stops)"
    exec python3 "$ROOT/web/serve.py" "$OUT/site" "$PORT" "$HOST" ;;
  test)
    CHROME=$(find_chromium)
    [ -n "$CHROME" ] || { echo "web.sh: no Chromium found; set CHROMIUM=/path/to/chromium" >&2; exit 1; }
    exec python3 "$ROOT/web/browser_test.py" --site "$OUT/site" --chromium "$CHROME" \
      --native "$ROOT/build/default/zelvar" --out "$ROOT/build/web-test" ;;
esac
