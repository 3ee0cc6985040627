#!/usr/bin/env bash
# Lays out the graph fixtures of bench/data with elkjs and dagre (installed from npm into
# build/layoutref, outside the source tree) and with our layered layout (wexly_bench), so
# that the figures come from the same machine, and checks the layout's goal: at least 50
# times faster than elkjs on each graph. Crossings are printed beside the others' for
# information; fewer crossings are no goal. Not part of the test command.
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
node "$root/bench/layout/reference_layouts.mjs" "$ref" --json "$ref/reference.json" "${fixtures[@]}"

echo "== ours"
if [ ! -x "$build/bench/wexly_bench" ]; then
  echo "wexly_bench not built in $build (configure with -DWEXLY_BENCH=ON)" >&2
  exit 1
fi
"$build/bench/wexly_bench" --benchmark_filter='^layered/' --benchmark_min_time=0.5 \
  --benchmark_out="$ref/ours.json" --benchmark_out_format=json

echo "== speed against elkjs (goal: at least 50 times faster)"
node - "$ref/reference.json" "$ref/ours.json" <<'JS'
const { readFileSync } = require("node:fs");
const [reference, ours] = process.argv.slice(2).map((f) => JSON.parse(readFileSync(f, "utf8")));
const names = { schema173: "schema-173", random500: "random-500" };
let failed = false;
for (const b of ours.benchmarks) {
  const name = names[b.name.split("/")[1]];
  const ref = reference[name];
  if (!ref) continue;
  const ms = b.real_time / (b.time_unit === "us" ? 1000 : b.time_unit === "ns" ? 1e6 : 1);
  const times = ref.elkjs.ms / ms;
  const ok = times >= 50;
  failed ||= !ok;
  console.log(`${name}: ours ${ms.toFixed(3)} ms (crossings ${b.crossings}), elkjs ${ref.elkjs.ms.toFixed(2)} ms ` +
              `(crossings ${ref.elkjs.crossings}), dagre ${ref.dagre.ms.toFixed(2)} ms (crossings ${ref.dagre.crossings}): ` +
              `${times.toFixed(0)} times faster than elkjs${ok ? "" : ", below the goal"}`);
}
process.exit(failed ? 1 : 0);
JS
