// Turns the icon set's outlines and tags into the application's icon catalogue:
// {"version": ..., "icons": {name: {"d": path data, "t": [tags]}}}, one path per icon.
// Every SVG file of the set is an icon, so older names that the set still ships as
// aliases keep working; an alias carries no tags, so searches by tag list each icon once.
// usage: node make-catalogue.mjs PACKAGE_DIR OUTPUT_JSON
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [pkgDir, output] = process.argv.slice(2);
if (!pkgDir || !output) {
  console.error("usage: node make-catalogue.mjs PACKAGE_DIR OUTPUT_JSON");
  process.exit(2);
}

const read = (name) => JSON.parse(readFileSync(join(pkgDir, name), "utf8"));
const version = read("package.json").version;
const nodes = read("icon-nodes.json");
const tags = read("tags.json");

const num = (value) => {
  const n = Number(value);
  if (!Number.isFinite(n)) throw new Error(`not a number: ${value}`);
  return String(Math.round(n * 1e4) / 1e4);
};

// Every drawing element as path data, the way a browser would stroke it.
function elementPath([kind, a]) {
  switch (kind) {
    case "path": {
      // Each path element starts again at the origin; joined to the one before, a leading
      // relative move would start from that one's end instead.
      const d = a.d.trim();
      return d.startsWith("m") ? "M0 0" + d : d;
    }
    case "line":
      return `M${num(a.x1)} ${num(a.y1)}L${num(a.x2)} ${num(a.y2)}`;
    case "polyline":
    case "polygon": {
      const v = a.points.trim().split(/[\s,]+/).map(num);
      let d = `M${v[0]} ${v[1]}`;
      for (let i = 2; i + 1 < v.length; i += 2) d += `L${v[i]} ${v[i + 1]}`;
      return kind === "polygon" ? d + "Z" : d;
    }
    case "circle":
    case "ellipse": {
      const cx = Number(a.cx ?? 0), cy = Number(a.cy ?? 0);
      const rx = Number(kind === "circle" ? a.r : a.rx), ry = Number(kind === "circle" ? a.r : a.ry);
      return `M${num(cx - rx)} ${num(cy)}A${num(rx)} ${num(ry)} 0 1 0 ${num(cx + rx)} ${num(cy)}` +
        `A${num(rx)} ${num(ry)} 0 1 0 ${num(cx - rx)} ${num(cy)}Z`;
    }
    case "rect": {
      const x = Number(a.x ?? 0), y = Number(a.y ?? 0), w = Number(a.width), h = Number(a.height);
      let rx = a.rx !== undefined ? Number(a.rx) : a.ry !== undefined ? Number(a.ry) : 0;
      let ry = a.ry !== undefined ? Number(a.ry) : rx;
      rx = Math.min(rx, w / 2);
      ry = Math.min(ry, h / 2);
      if (rx <= 0 || ry <= 0)
        return `M${num(x)} ${num(y)}H${num(x + w)}V${num(y + h)}H${num(x)}Z`;
      const arc = (ex, ey) => `A${num(rx)} ${num(ry)} 0 0 1 ${num(ex)} ${num(ey)}`;
      return `M${num(x + rx)} ${num(y)}H${num(x + w - rx)}${arc(x + w, y + ry)}` +
        `V${num(y + h - ry)}${arc(x + w - rx, y + h)}H${num(x + rx)}${arc(x, y + h - ry)}` +
        `V${num(y + ry)}${arc(x + rx, y)}Z`;
    }
    default:
      throw new Error(`unknown element ${kind}`);
  }
}

// The drawing elements of one SVG file, in the form the set's node list uses.
function svgNodes(text) {
  const result = [];
  for (const m of text.matchAll(/<(path|line|polyline|polygon|circle|ellipse|rect)\b([^>]*?)\/?>/g)) {
    const attrs = {};
    for (const a of m[2].matchAll(/([\w-]+)="([^"]*)"/g)) attrs[a[1]] = a[2];
    result.push([m[1], attrs]);
  }
  return result;
}

const icons = {};
for (const name of Object.keys(nodes))
  icons[name] = { d: nodes[name].map(elementPath).join(""), t: (tags[name] ?? []).filter((t) => typeof t === "string") };
const iconDir = join(pkgDir, "icons");
for (const file of readdirSync(iconDir)) {
  const name = file.replace(/\.svg$/, "");
  if (name === file || icons[name]) continue;
  const elements = svgNodes(readFileSync(join(iconDir, file), "utf8"));
  if (elements.length > 0) icons[name] = { d: elements.map(elementPath).join(""), t: [] };
}
const sorted = {};
for (const name of Object.keys(icons).sort()) sorted[name] = icons[name];
writeFileSync(output, JSON.stringify({ version, icons: sorted }));
