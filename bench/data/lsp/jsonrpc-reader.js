// Reads a framed stream of language-server messages through vscode-jsonrpc's
// StreamMessageReader, whose bodies go through JSON.parse, in 64 KiB chunks as a pipe gives
// them; prints the milliseconds of each pass after the first (which warms the compiler).
//   node jsonrpc-reader.js MODULES STREAM MESSAGES PASSES
'use strict';
const [modules, file, messages, passes] = process.argv.slice(2);
const { StreamMessageReader } = require(require.resolve('vscode-jsonrpc/node', { paths: [modules] }));
const { PassThrough } = require('stream');
const stream = require('fs').readFileSync(file);

function pass() {
  return new Promise((resolve) => {
    const input = new PassThrough({ highWaterMark: 65536 });
    const reader = new StreamMessageReader(input);
    let read = 0;
    let items = 0;
    const start = process.hrtime.bigint();
    reader.listen((message) => {
      const result = message.result;
      const list = result && (Array.isArray(result) ? result : result.items);
      items += list ? list.length : result ? 1 : message.params.diagnostics.length;
      if (++read === Number(messages)) {
        const ms = Number(process.hrtime.bigint() - start) / 1e6;
        reader.dispose();
        resolve({ ms, items });
      }
    });
    for (let at = 0; at < stream.length; at += 65536)
      input.write(stream.subarray(at, at + 65536));
  });
}

(async () => {
  for (let i = 0; i <= Number(passes); ++i) {
    const { ms, items } = await pass();
    if (i > 0)
      console.log(`${ms} ${items}`);
  }
})();
