// Records what clangd and typescript-language-server (on tsserver) send while a client opens a
// large file of each language, waits for its diagnostics, asks for completions at a few places
// and resolves some of the items: each kept message (completion and resolve answers, and
// diagnostics) is written to OUT as the server framed it, after a line saying what it answers
// ("completion", "resolve" or "diagnostics"). The fixtures are made here, in ROOT.
//   node record-exchanges.js CLANGD TYPESCRIPT_SERVER ROOT OUT
'use strict';
const [clangd, typescriptServer, root, out] = process.argv.slice(2);
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

// A C file whose functions are documented and whose body is full of warnings, so that the
// completion lists carry documentation and the diagnostics run long.
function cFixture(folder) {
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'compile_flags.txt'), '-std=c11\n-Wall\n-Wextra\n-ferror-limit=0\n');
  let text = '#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <math.h>\n' +
    '#include <unistd.h>\n#include <signal.h>\n#include <pthread.h>\n#include <sys/socket.h>\n';
  for (let i = 0; i < 1500; ++i)
    text += `/** Computes the candidate ${i} from its two parts, as the table of section ${i % 40} gives it. */\n` +
      `static int candidate_${i}(const char *name, unsigned long size) { return (int)(size + ${i}) + (name ? 1 : 0); }\n`;
  text += 'int main(void) {\n';
  for (let i = 0; i < 1500; ++i)
    text += `    int unused_${i} = candidate_${i}("x", ${i}u) - ${i}u;\n`;
  text += '    \n    return 0;\n}\n';
  const file = path.join(folder, 'main.c');
  fs.writeFileSync(file, text);
  const lines = text.split('\n');
  return { file, languageId: 'c', text, places: [{ line: lines.length - 4, character: 4 }] };
}

// A TypeScript file of documented functions and type errors.
function tsFixture(folder) {
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'tsconfig.json'), '{"compilerOptions":{"strict":true,"target":"es2022","lib":["es2022","dom"]}}\n');
  let text = '';
  for (let i = 0; i < 1500; ++i)
    text += `/** Computes the candidate ${i} from its two parts, as the table of section ${i % 40} gives it. */\n` +
      `export function candidate${i}(name: string, size: number): number { return size + ${i} + name.length; }\n`;
  for (let i = 0; i < 1500; ++i)
    text += `const wrong${i}: number = "${i}" + candidate${i}(${i}, "x");\n`;
  text += 'function use() {\n    \n}\n';
  const file = path.join(folder, 'main.ts');
  fs.writeFileSync(file, text);
  const lines = text.split('\n');
  return { file, languageId: 'typescript', text, places: [{ line: lines.length - 3, character: 4 }] };
}

function record(command, args, fixture, resolves) {
  return new Promise((done, fail) => {
    const server = spawn(command, args, { cwd: path.dirname(fixture.file), stdio: ['pipe', 'pipe', 'ignore'] });
    const kept = [];
    const waiting = new Map();
    let nextID = 1;
    let buffer = Buffer.alloc(0);
    const uri = 'file://' + fixture.file;
    let diagnosed = null;
    const timer = setTimeout(() => { server.kill(); fail(new Error(command + ' took too long')); }, 240000);
    function send(message) {
      const body = Buffer.from(JSON.stringify(Object.assign({ jsonrpc: '2.0' }, message)));
      server.stdin.write('Content-Length: ' + body.length + '\r\n\r\n');
      server.stdin.write(body);
    }
    function ask(method, params, kind) {
      const id = nextID++;
      send({ id, method, params });
      return new Promise((resolve) => waiting.set(id, { resolve, kind }));
    }
    function received(framed, body) {
      const message = JSON.parse(body.toString('utf8'));
      if (message.method !== undefined && message.id !== undefined) {
        send({ id: message.id, result: message.method === 'workspace/configuration' ? message.params.items.map(() => null) : null });
      } else if (message.method === 'textDocument/publishDiagnostics') {
        if (message.params.uri === uri && message.params.diagnostics.length > 0) {
          kept.push({ kind: 'diagnostics', framed });
          if (diagnosed) { diagnosed(); diagnosed = null; }
        }
      } else if (message.id !== undefined && waiting.has(message.id)) {
        const { resolve, kind } = waiting.get(message.id);
        waiting.delete(message.id);
        if (kind && message.result)
          kept.push({ kind, framed });
        resolve(message.result);
      }
    }
    server.stdout.on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (;;) {
        const end = buffer.indexOf('\r\n\r\n');
        if (end < 0)
          return;
        const length = Number(/Content-Length: *(\d+)/i.exec(buffer.subarray(0, end).toString())[1]);
        if (buffer.length < end + 4 + length)
          return;
        received(buffer.subarray(0, end + 4 + length), buffer.subarray(end + 4, end + 4 + length));
        buffer = buffer.subarray(end + 4 + length);
      }
    });
    (async () => {
      await ask('initialize', {
        processId: process.pid, rootUri: 'file://' + path.dirname(fixture.file),
        capabilities: {
          textDocument: {
            completion: { completionItem: { snippetSupport: true, documentationFormat: ['markdown', 'plaintext'],
                                             resolveSupport: { properties: ['documentation', 'detail'] } } },
            publishDiagnostics: { relatedInformation: true },
          },
        },
      });
      send({ method: 'initialized', params: {} });
      const firstDiagnostics = new Promise((resolve) => { diagnosed = resolve; });
      send({ method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: fixture.languageId, version: 1, text: fixture.text } } });
      await firstDiagnostics;
      for (const place of fixture.places) {
        const list = await ask('textDocument/completion', { textDocument: { uri }, position: place }, 'completion');
        const items = Array.isArray(list) ? list : (list ? list.items : []);
        for (const label of resolves) {
          const item = items.find((candidate) => candidate.label === label);
          if (item)
            await ask('completionItem/resolve', item, 'resolve');
        }
      }
      await ask('shutdown', undefined);
      send({ method: 'exit' });
      clearTimeout(timer);
      done(kept);
    })().catch(fail);
  });
}

(async () => {
  const c = cFixture(path.join(root, 'c'));
  const ts = tsFixture(path.join(root, 'ts'));
  const kept = [
    ...await record(clangd, ['--limit-results=0'], c, []),
    ...await record(process.execPath, [typescriptServer, '--stdio'], ts,
                    ['Array', 'Promise', 'setTimeout', 'parseInt', 'JSON', 'Math', 'Map', 'document', 'fetch', 'console']),
  ];
  const parts = [];
  for (const { kind, framed } of kept)
    parts.push(Buffer.from(kind + '\n'), framed);
  fs.writeFileSync(out, Buffer.concat(parts));
})().catch((error) => { console.error(error); process.exit(1); });
