// SPDX-License-Identifier: GPL-3.0-or-later
// The peer of the highlighter's captures: web-tree-sitter over a grammar's .wasm and a joined
// query. Prints one capture a line: start byte, end byte, name.
//   node highlight_peer.cjs MODULES GRAMMAR.wasm FIXTURE [--ranges START:END,...] QUERY.scm...
// With ranges, only those bytes are parsed, as an injection parses them.
'use strict';
const fs = require('fs');
const path = require('path');

async function main() {
  const [modules, wasm, fixture, ...rest] = process.argv.slice(2);
  let ranges = null;
  if (rest[0] === '--ranges') {
    ranges = rest[1].split(',').map((pair) => pair.split(':').map(Number));
    rest.splice(0, 2);
  }
  const queryFiles = rest;
  const { Parser, Language, Query } = require(path.join(modules, 'web-tree-sitter', 'tree-sitter.cjs'));
  await Parser.init();
  const language = await Language.load(wasm);
  const parser = new Parser();
  parser.setLanguage(language);
  const text = fs.readFileSync(fixture, 'utf8');
  if (/[^\x00-\x7f]/.test(text))
    throw new Error('fixtures are ASCII, so that code units and bytes agree');
  const source = queryFiles.map((file) => fs.readFileSync(file, 'utf8')).join('\n');
  const query = new Query(language, source);
  const pointAt = (index) => {
    const before = text.slice(0, index);
    const row = before.split('\n').length - 1;
    return { row, column: index - (before.lastIndexOf('\n') + 1) };
  };
  const options = ranges ? {
    includedRanges: ranges.map(([start, end]) => ({
      startIndex: start, endIndex: end, startPosition: pointAt(start), endPosition: pointAt(end),
    })),
  } : undefined;
  const tree = parser.parse(text, null, options);
  const lines = [];
  for (const capture of query.captures(tree.rootNode))
    lines.push(`${capture.node.startIndex} ${capture.node.endIndex} ${capture.name}`);
  process.stdout.write(lines.join('\n') + '\n');
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exit(1);
});
