// Parses Mermaid entity-relationship texts with mermaid itself (in a jsdom window) and
// prints, as JSON, the entities, attributes and relationships it read from each.
// Usage: node mermaid_er.mjs NODE_MODULES < JSON array of texts
import { pathToFileURL } from 'node:url';
import { readFileSync } from 'node:fs';

const modules = process.argv[2];
const { JSDOM } = await import(pathToFileURL(`${modules}/jsdom/lib/api.js`));
const dom = new JSDOM('<!doctype html><html><body></body></html>');
globalThis.window = dom.window;
globalThis.document = dom.window.document;
const mermaid = (await import(pathToFileURL(`${modules}/mermaid/dist/mermaid.core.mjs`))).default;
mermaid.initialize({ startOnLoad: false });

// Mermaid keeps "#name;" entity codes as placeholders until it draws; give them back.
const decoded = (text) => text.replace(/ﬂ°°(\d+)¶ß/g, '#$1;').replace(/ﬂ°(\w+)¶ß/g, '#$1;');

const texts = JSON.parse(readFileSync(0, 'utf8'));
const results = [];
for (const text of texts) {
  try {
    const diagram = await mermaid.mermaidAPI.getDiagramFromText(text);
    const db = diagram.db;
    const byID = new Map();
    const entities = [];
    for (const [name, entity] of db.getEntities()) {
      byID.set(entity.id, name);
      entities.push({
        name,
        attributes: entity.attributes.map((a) => ({ type: a.type, name: a.name, keys: a.keys })),
      });
    }
    const relationships = db.getRelationships().map((r) => ({
      entityA: byID.get(r.entityA),
      entityB: byID.get(r.entityB),
      roleA: decoded(r.roleA),
      cardA: r.relSpec.cardA,
      cardB: r.relSpec.cardB,
    }));
    results.push({ ok: true, type: diagram.type, entities, relationships });
  } catch (error) {
    results.push({ ok: false, error: String(error.message || error).split('\n').slice(0, 3).join(' ') });
  }
}
process.stdout.write(JSON.stringify(results));
