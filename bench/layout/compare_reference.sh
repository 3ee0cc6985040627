#!/usr/bin/env bash
# Lays out the graph fixtures of bench/data with elkjs and dagre (installed from npm into
# build/layoutref, outside the source tree) and with our layered layout (wexly_bench), so
# that the figures come from the same machine. Not part of the test command.
# Usage: bench/layout/compare_reference.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
ref="$build/layoutref"

mkdir -p "$ref"
if [ ! -d "$ref/node_modules/elkjs" ] || [ ! -d "$ref/node_modules/@dagrejs/dagre" ]; then
  (cd "$ref" && { [ -f package.json ] || echo '{"private": true}' > package.json; }
   npm install --no-audit --no-fund --ignore-scripts elkjs@0.13.0 @dagrejs/dagre@3.1.4 >/dev/null)
fi

fixtures=("$root/bench/data/schema-173.json" "$root/bench/data/random-500.json")
echo "== reference tools (median of 5 runs after a warm-up)"
node "$root/bench/layout/reference_layouts.mjs" "$ref" "${fixtures[@]}"

echo "== ours"
if [ -x "$build/bench/wexly_bench" ]; then
  "$build/bench/wexly_bench" --benchmark_filter='^layered/' --benchmark_min_time=0.5
else
  echo "wexly_bench not built in $build (configure with -DWEXLY_BENCH=ON)"
fi
