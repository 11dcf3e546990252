#!/usr/bin/env bash
# Runs the real year evaluation (core::EvaluateYear) with the hardware and
# with the software evaluation type and prints the ratio of their times.
# The core is compiled for one Ext, so this builds the real core and
# ext_bench twice: once normally and once with SITEHULL_SOFT_EXT=ON.
# Usage: bash bench/ext_compare.sh [hardware-build-dir] [software-build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
hardware=${1:-build-ext-hardware}
software=${2:-build-ext-software}

build() {  # build-dir soft-ext-option
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSITEHULL_SOFT_EXT="$2" >/dev/null
  cmake --build "$1" --target ext_bench >/dev/null
}

core_ns() {  # build-dir: median time per iteration of the Core benchmark, in ns
  "$1/bench/ext_bench" --benchmark_filter='^Core$' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 == "\"Core_median\"" { print $4 }'
}

build "$hardware" OFF
build "$software" ON
hw=$(core_ns "$hardware")
sw=$(core_ns "$software")
awk -v hw="$hw" -v sw="$sw" 'BEGIN {
  printf "core year evaluation, 64 years: long double %.0f ns, SoftExt %.0f ns, ratio %.2f\n", hw, sw, sw / hw
}'
