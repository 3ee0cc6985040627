// The least client on vscode-jsonrpc: starts clangd in a project, initializes it, opens each
// file and prints the milliseconds from its didOpen to its first diagnostics.
//   node clangd-client.js MODULES CLANGD ROOT FILE...
'use strict';
const [modules, clangd, root, ...files] = process.argv.slice(2);
const rpc = require(require.resolve('vscode-jsonrpc/node', { paths: [modules] }));
const { spawn } = require('child_process');
const fs = require('fs');
const server = spawn(clangd, [], { cwd: root, stdio: ['pipe', 'pipe', 'ignore'] });
const connection = rpc.createMessageConnection(new rpc.StreamMessageReader(server.stdout),
                                               new rpc.StreamMessageWriter(server.stdin));
const waiting = new Map();
connection.onNotification('textDocument/publishDiagnostics', (params) => {
  const done = waiting.get(params.uri);
  if (done) { waiting.delete(params.uri); done(); }
});
connection.listen();
(async () => {
  await connection.sendRequest('initialize', { processId: process.pid, rootUri: 'file://' + root, capabilities: {} });
  connection.sendNotification('initialized', {});
  for (const file of files) {
    const uri = 'file://' + file;
    const diagnosed = new Promise((resolve) => waiting.set(uri, resolve));
    const start = process.hrtime.bigint();
    connection.sendNotification('textDocument/didOpen',
      { textDocument: { uri, languageId: 'c', version: 1, text: fs.readFileSync(file, 'utf8') } });
    await diagnosed;
    console.log(Number(process.hrtime.bigint() - start) / 1e6);
  }
  await connection.sendRequest('shutdown');
  connection.sendNotification('exit');
})();
