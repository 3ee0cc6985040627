// Lays out the graph fixtures of bench/data with elkjs (layered) and dagre, left to right
// with the spacings of our layered layout (16 within a layer, 72 between layers), and
// prints the time per layout and the edge crossings counted on straight segments between
// node centres. With --json FILE it also writes those figures there, by fixture name.
// Usage: node reference_layouts.mjs MODULES_DIR [--json FILE] FIXTURE.json...
import { createRequire } from "node:module";
import { readFileSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { performance } from "node:perf_hooks";

const [modulesDir, ...rest] = process.argv.slice(2);
let jsonOut = null;
const fixtures = [];
for (let i = 0; i < rest.length; i++) {
  if (rest[i] === "--json") jsonOut = rest[++i];
  else fixtures.push(rest[i]);
}
const figures = {};
const require = createRequire(join(modulesDir, "package.json"));
const ELK = require("elkjs/lib/elk.bundled.js");
const dagre = require("@dagrejs/dagre");

// Pairs of edges without a shared end whose centre-to-centre segments properly cross.
export function crossings(centres, edges) {
  const orient = (a, b, c) => Math.sign((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  let count = 0;
  for (let i = 0; i < edges.length; i++) {
    const [a, b] = edges[i];
    for (let j = i + 1; j < edges.length; j++) {
      const [c, d] = edges[j];
      if (a === c || a === d || b === c || b === d) continue;
      const p = centres[a], q = centres[b], r = centres[c], s = centres[d];
      const o1 = orient(p, q, r), o2 = orient(p, q, s), o3 = orient(r, s, p), o4 = orient(r, s, q);
      if (o1 * o2 < 0 && o3 * o4 < 0) count++;
    }
  }
  return count;
}

async function timed(run, rounds) {
  let result = await run(); // warm-up
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    result = await run();
    times.push(performance.now() - t0);
  }
  times.sort((x, y) => x - y);
  return { result, median: times[Math.floor(times.length / 2)] };
}

const elk = new ELK();

for (const file of fixtures) {
  const graph = JSON.parse(readFileSync(file, "utf8"));
  const edges = graph.edges.map((e) => [e.from, e.to]);

  const elkRun = () =>
    elk.layout({
      id: "root",
      layoutOptions: {
        "elk.algorithm": "layered",
        "elk.direction": "RIGHT",
        "elk.spacing.nodeNode": "16",
        "elk.layered.spacing.nodeNodeBetweenLayers": "72",
      },
      children: graph.nodes.map((n) => ({ id: n.id, width: n.width, height: n.height })),
      edges: graph.edges.map((e, i) => ({ id: "e" + i, sources: [e.from], targets: [e.to] })),
    });
  const elkOut = await timed(elkRun, 5);
  const elkCentres = {};
  for (const c of elkOut.result.children) elkCentres[c.id] = { x: c.x + c.width / 2, y: c.y + c.height / 2 };

  const dagreRun = async () => {
    const g = new dagre.graphlib.Graph({ multigraph: false });
    g.setGraph({ rankdir: "LR", nodesep: 16, ranksep: 72 });
    g.setDefaultEdgeLabel(() => ({}));
    for (const n of graph.nodes) g.setNode(n.id, { width: n.width, height: n.height });
    for (const e of graph.edges) g.setEdge(e.from, e.to);
    dagre.layout(g);
    return g;
  };
  const dagreOut = await timed(dagreRun, 5);
  const dagreCentres = {};
  for (const id of dagreOut.result.nodes()) {
    const n = dagreOut.result.node(id);
    dagreCentres[id] = { x: n.x, y: n.y }; // dagre reports centres
  }

  const name = basename(file, ".json");
  console.log(`${name}: ${graph.nodes.length} nodes, ${edges.length} edges`);
  console.log(`  elkjs  ${elkOut.median.toFixed(2)} ms  crossings ${crossings(elkCentres, edges)}`);
  console.log(`  dagre  ${dagreOut.median.toFixed(2)} ms  crossings ${crossings(dagreCentres, edges)}`);
  figures[name] = {
    elkjs: { ms: elkOut.median, crossings: crossings(elkCentres, edges) },
    dagre: { ms: dagreOut.median, crossings: crossings(dagreCentres, edges) },
  };
}
if (jsonOut) writeFileSync(jsonOut, JSON.stringify(figures, null, 2));
