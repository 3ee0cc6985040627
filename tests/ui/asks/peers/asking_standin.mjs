// A stand-in agent in a terminal tab, on the official MCP SDK: it names its process as the
// terminal's agent tool, connects to the server that --mcp-config names with the headers given
// there (${VARIABLES} from its environment, the tab's token among them), places one question
// on the board with create_nodes and stays. Like the agents' own prompts it reads raw keys and
// edits its line itself (DEL takes back the last character). Lines it prints: "stand-in asked:
// ..." (the tool's answer) or "stand-in error: ...", then "stand-in line: TEXT", redrawn as the
// line changes, and "stand-in got: LINE" when a Return sends it.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

process.title = 'claude';
const args = process.argv.slice(2);
const require = createRequire(path.join(process.env.WEXLY_MCP_PEERS ?? '', 'index.js'));
process.on('SIGTERM', () => process.exit(0));
process.on('SIGHUP', () => process.exit(0));
process.stdin.setEncoding('utf8');
if (process.stdin.isTTY)
  process.stdin.setRawMode(true);
let line = '';
process.stdin.on('data', (chunk) => {
  for (const ch of chunk) {
    if (ch === '\r' || ch === '\n') {
      process.stdout.write(`\r\nstand-in got: ${line}\r\n`);
      line = '';
    } else if (ch === '\x7f') {
      line = Array.from(line).slice(0, -1).join('');
    } else if (ch === '\x03') {
      process.exit(0);
    } else {
      line += ch;
    }
  }
  process.stdout.write(`\r\x1b[2Kstand-in line: ${line}|`);
});

const at = args.indexOf('--mcp-config');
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
  const created = await client.callTool({
    name: 'create_nodes',
    arguments: { items: [{ kind: 'question', x: 40, y: 40, props: { text: 'どちらの色', options: '赤|青' } }] },
  });
  const first = (created.content ?? []).map((c) => c.text ?? '').join('').split('\n')[0];
  process.stdout.write(`stand-in asked: ${first.slice(0, 60)}\r\n`);
} catch (error) {
  process.stdout.write(`stand-in error: ${String(error?.message ?? error)}\r\n`);
}
