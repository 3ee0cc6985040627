// A stand-in for the claude tool in a terminal tab, on the official MCP SDK: it names its
// process "claude" (as the real tool does, which hides its arguments from /proc), connects to
// the server that --mcp-config names with the headers given there (${VARIABLES} from its
// environment, the tab's token among them), calls list_boards and stays until it is ended.
// Without --mcp-config it connects to nothing and stays all the same. Lines it prints:
// "stand-in flags: ..." (its options), then "stand-in boards: ..." or "stand-in error: ...".
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

process.title = 'claude';
const args = process.argv.slice(2);
const require = createRequire(path.join(process.env.WEXLY_MCP_PEERS ?? '', 'index.js'));
const stay = () => setInterval(() => {}, 1 << 30);
process.on('SIGTERM', () => process.exit(0));
process.on('SIGHUP', () => process.exit(0));
process.stdout.write(`stand-in flags: ${args.filter((a) => a.startsWith('--')).join(' ')}\n`);

const at = args.indexOf('--mcp-config');
if (at < 0 || at + 1 >= args.length) {
  stay();
} else {
  try {
    const given = args[at + 1];
    const config = JSON.parse(given.trimStart().startsWith('{') ? given : fs.readFileSync(given, 'utf8'));
    const server = config.mcpServers.wexly;
    const headers = {};
    for (const [name, value] of Object.entries(server.headers ?? {}))
      headers[name] = String(value).replace(/\$\{(\w+)\}/g, (_, variable) => process.env[variable] ?? '');
    const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
    const { StreamableHTTPClientTransport } = require('@modelcontextprotocol/sdk/client/streamableHttp.js');
    const client = new Client({ name: 'claude-code', version: '2.0.0' });
    await client.connect(new StreamableHTTPClientTransport(new URL(server.url), { requestInit: { headers } }));
    const listed = await client.callTool({ name: 'list_boards', arguments: {} });
    const first = (listed.content ?? []).map((c) => c.text ?? '').join('').split('\n')[0];
    process.stdout.write(`stand-in boards: ${first}\n`);
  } catch (error) {
    process.stdout.write(`stand-in error: ${String(error?.message ?? error)}\n`);
  }
  stay();
}
