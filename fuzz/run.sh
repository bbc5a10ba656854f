#!/usr/bin/env bash
# Builds the fuzz programs with clang, libFuzzer, ASan and UBSan (never part of the default
# build) and runs them.
#
#   fuzz/run.sh build                 configure and build build/fuzz
#   fuzz/run.sh run TARGET [RUNS] [JOBS]   fuzz one target for RUNS inputs (default 1000000)
#   fuzz/run.sh all [RUNS] [JOBS]     every target in turn
# FUZZ_SECONDS=N stops each run after N seconds even if RUNS inputs were not reached.
#
# New inputs go to build/fuzz/corpus/TARGET (the seeds in fuzz/corpus stay as they are); a
# crash is written to build/fuzz/crashes/TARGET. Once fixed, copy it into fuzz/crashes/TARGET:
# the test suite replays that folder.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/fuzz"
TARGETS=(build world settings translations catalogue thumbnails scripts formulas)
CLANG_VERSION=14

install_toolchain() {
  local missing=()
  for p in clang libclang-rt-${CLANG_VERSION}-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq || true
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  install_toolchain
  "$ROOT/scripts/deps.sh"
  local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DZELVAR_BUILD_FUZZ=ON -DZELVAR_BUILD_TESTS=OFF -DZELVAR_BUILD_BENCH=OFF \
    $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake --build "$BUILD" -j "${FUZZ_BUILD_JOBS:-3}" --target $(printf 'fuzz_%s ' "${TARGETS[@]}")
}

run() {
  local target="$1" runs="${2:-1000000}" jobs="${3:-1}"
  local program="$BUILD/fuzz/fuzz_$target"
  [ -x "$program" ] || { echo "no $program: run '$0 build' first" >&2; exit 1; }
  mkdir -p "$BUILD/corpus/$target" "$BUILD/crashes/$target"
  local extra=()
  # Readers of pictures and of the catalogue get larger inputs than the default 4 KiB.
  case "$target" in
    catalogue) extra+=(-max_len=80000) ;;
    thumbnails | build | translations) extra+=(-max_len=20000) ;;
  esac
  # With several jobs each one runs RUNS / JOBS inputs, so RUNS stays the total.
  local per=$(( (runs + jobs - 1) / jobs ))
  local args=("$BUILD/corpus/$target" "$ROOT/fuzz/corpus/$target")
  [ -d "$ROOT/fuzz/crashes/$target" ] && args+=("$ROOT/fuzz/crashes/$target")
  args+=(-runs="$per" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$BUILD/crashes/$target/"
              -print_final_stats=1 "${extra[@]}")
  [ -n "${FUZZ_SECONDS:-}" ] && args+=(-max_total_time="$FUZZ_SECONDS")
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  if [ "$jobs" -gt 1 ]; then
    (cd "$BUILD" && "$program" "${args[@]}" -jobs="$jobs" -workers="$jobs")
  else
    "$program" "${args[@]}"
  fi
}

case "${1:-}" in
  build) build ;;
  run) shift; run "$@" ;;
  all) shift; for t in "${TARGETS[@]}"; do run "$t" "$@"; done ;;
  *) sed -n '2,13p' "$0"; exit 2 ;;
esac
