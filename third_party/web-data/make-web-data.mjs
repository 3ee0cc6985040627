// Turns the browsers' HTML and CSS data into the two compact files completion reads:
// html.json {tags, globalAttributes, valueSets} and css.json {properties, pseudoClasses,
// pseudoElements, atDirectives}.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [packageDir, htmlOut, cssOut] = process.argv.slice(2);
const read = (name) => JSON.parse(readFileSync(join(packageDir, 'data', name), 'utf8'));
const text = (d) => (typeof d === 'string' ? d : d && typeof d.value === 'string' ? d.value : undefined);
// Elements without a closing tag.
const voidElements = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'param',
  'source', 'track', 'wbr', 'keygen', 'command', 'menuitem']);

const attribute = (a) => {
  const out = { n: a.name };
  if (a.valueSet) out.v = a.valueSet;
  const d = text(a.description);
  if (d) out.d = d;
  return out;
};

const html = read('browsers.html-data.json');
writeFileSync(htmlOut, JSON.stringify({
  tags: html.tags.map((t) => {
    const out = { n: t.name, a: (t.attributes || []).map(attribute), void: voidElements.has(t.name) };
    const d = text(t.description);
    if (d) out.d = d;
    return out;
  }),
  globalAttributes: html.globalAttributes.map(attribute),
  valueSets: Object.fromEntries(html.valueSets.map((s) => [s.name, (s.values || []).map((v) => v.name)])),
}));

const css = read('browsers.css-data.json');
writeFileSync(cssOut, JSON.stringify({
  properties: css.properties.map((p) => {
    const out = { n: p.name, r: p.relevance || 0, v: (p.values || []).map((v) => v.name) };
    const d = text(p.description);
    if (d) out.d = d;
    return out;
  }),
  pseudoClasses: css.pseudoClasses.map((p) => p.name),
  pseudoElements: css.pseudoElements.map((p) => p.name),
  atDirectives: css.atDirectives.map((p) => p.name),
}));
