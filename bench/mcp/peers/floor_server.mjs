// The client's floor: a plain HTTP server answering each message with fixed JSON (only the
// id is copied in), the least any server can do. Prints its port on the first line.
import http from 'node:http';

const init = {
  protocolVersion: '2025-06-18',
  capabilities: { tools: { listChanged: false } },
  serverInfo: { name: 'floor', version: '1.0.0' },
};
const call = { content: [{ type: 'text', text: 'ボード:\n1  一' }], isError: false };
const server = http.createServer((request, response) => {
  const chunks = [];
  request.on('data', (chunk) => chunks.push(chunk));
  request.on('end', () => {
    if (request.method !== 'POST') {
      response.writeHead(405).end();
      return;
    }
    const message = JSON.parse(Buffer.concat(chunks).toString('utf8'));
    if (message.id === undefined) {
      response.writeHead(202, { 'Content-Type': 'application/json' }).end();
      return;
    }
    const result = message.method === 'initialize' ? init : call;
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(JSON.stringify({ jsonrpc: '2.0', id: message.id, result }));
  });
});
server.listen(0, '127.0.0.1', () => process.stdout.write(`${server.address().port}\n`));
