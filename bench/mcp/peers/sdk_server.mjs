// The SDK's own server: stateless streamable HTTP with JSON responses and one trivial tool,
// list_boards. Prints its port on the first line. Argument: node_modules.
import { createRequire } from 'node:module';
import http from 'node:http';
import path from 'node:path';

const [nodeModules] = process.argv.slice(2);
const require = createRequire(path.join(nodeModules, 'index.js'));
const { McpServer } = require('@modelcontextprotocol/sdk/server/mcp.js');
const { StreamableHTTPServerTransport } = require('@modelcontextprotocol/sdk/server/streamableHttp.js');

const server = http.createServer(async (request, response) => {
  const chunks = [];
  for await (const chunk of request) chunks.push(chunk);
  const body = chunks.length ? JSON.parse(Buffer.concat(chunks).toString('utf8')) : undefined;
  const mcp = new McpServer({ name: 'bench', version: '1.0.0' });
  mcp.tool('list_boards', async () => ({ content: [{ type: 'text', text: 'ボード:\n1  一' }] }));
  const transport = new StreamableHTTPServerTransport({ sessionIdGenerator: undefined, enableJsonResponse: true });
  response.on('close', () => {
    transport.close();
    mcp.close();
  });
  await mcp.connect(transport);
  await transport.handleRequest(request, response, body);
});
server.listen(0, '127.0.0.1', () => process.stdout.write(`${server.address().port}\n`));
