// Times tools/call round trips of the official MCP client against a server: `clients`
// clients connect, each makes `warmup` calls that are not timed (so the client's and the
// server's code paths are compiled and their connections open, whoever serves), then each
// makes `calls` timed calls of the tool, one after another. Prints the 50th and 99th
// percentiles in milliseconds as JSON. Arguments: node_modules, url, token, tool name, calls,
// clients, warmup (200 when left out).
import { createRequire } from 'node:module';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

const [nodeModules, url, token, tool, callsText, clientsText, warmupText] = process.argv.slice(2);
const require = createRequire(path.join(nodeModules, 'index.js'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StreamableHTTPClientTransport } = require('@modelcontextprotocol/sdk/client/streamableHttp.js');

const calls = Number(callsText);
const warmup = Number(warmupText ?? 200);
const clients = [];
for (let i = 0; i < Number(clientsText); i++) {
  const transport = new StreamableHTTPClientTransport(new URL(url), {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
  const client = new Client({ name: 'bench', version: '1.0.0' });
  await client.connect(transport);
  clients.push(client);
}
await Promise.all(
  clients.map(async (client) => {
    for (let i = 0; i < warmup; i++) await client.callTool({ name: tool, arguments: {} });
  }),
);
const times = [];
await Promise.all(
  clients.map(async (client) => {
    for (let i = 0; i < calls; i++) {
      const start = performance.now();
      await client.callTool({ name: tool, arguments: {} });
      times.push(performance.now() - start);
    }
  }),
);
for (const client of clients) await client.close();
times.sort((a, b) => a - b);
const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
process.stdout.write(JSON.stringify({ p50: at(0.5), p99: at(0.99), count: times.length }));
