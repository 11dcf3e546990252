#!/usr/bin/env bash
# Runs peers_bench with both evaluation types: builds patchsum, the peers
# and peers_bench normally, and patchsum once more with SITEHULL_SOFT_EXT=ON,
# then runs the benchmark with the second build as patchsum_soft.
# Usage: bash bench/peers_compare.sh [hardware-build-dir] [software-build-dir] [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
hardware=${1:-build-peers-hardware}
software=${2:-build-peers-software}
shift $(($# < 2 ? $# : 2))

build() {  # build-dir soft-ext-option targets...
  local dir=$1 option=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSITEHULL_SOFT_EXT="$option" >/dev/null
  cmake --build "$dir" --target "$@" >/dev/null
}

build "$hardware" OFF patchsum peers_bench
# The peers are there only where their libraries are installed.
cmake --build "$hardware" --target cgal_peer geos_peer >/dev/null 2>&1 || true
build "$software" ON patchsum
SITEHULL_SOFT_PROGRAMS_DIR=$(cd "$software" && pwd) "$hardware/bench/peers_bench" "$@"
