// The official MCP client talks to the board's server over streamable HTTP and prints, as
// JSON on one line, what it saw. Arguments: the node_modules folder that holds the SDK, then
// a JSON array of sessions run one after another, each with url, token, optional extra
// headers, and steps: "connect" for the handshake only, "note" to create the note only,
// "update" to set the props of the node with the id (confirmed when asked), or "all" with the board link to read and
// the text of the note to create.
import { createRequire } from 'node:module';
import path from 'node:path';

const [nodeModules, sessionsText] = process.argv.slice(2);
const require = createRequire(path.join(nodeModules, 'index.js'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StreamableHTTPClientTransport } = require('@modelcontextprotocol/sdk/client/streamableHttp.js');

const text = (result) => result.content.map((c) => c.text ?? '').join('');

async function session(options) {
  const headers = { Authorization: `Bearer ${options.token}`, ...(options.headers ?? {}) };
  const transport = new StreamableHTTPClientTransport(new URL(options.url), { requestInit: { headers } });
  const client = new Client({ name: 'claude-code-peer', version: '1.0.0' });
  const out = {};
  try {
    await client.connect(transport);
    out.protocolVersion = transport.protocolVersion ?? null;
    out.server = client.getServerVersion();
    if (options.steps === 'note') {
      const created = await client.callTool({
        name: 'create_nodes',
        arguments: { items: [{ kind: 'note', props: { text: options.note } }] },
      });
      out.created = { text: text(created), isError: created.isError ?? false };
    }
    if (options.steps === 'update') {
      const updated = await client.callTool({
        name: 'update_nodes',
        arguments: { items: [{ id: options.id, props: options.props }], ...(options.confirm ? { confirm: true } : {}) },
      });
      out.updated = { text: text(updated), isError: updated.isError ?? false };
    }
    if (options.steps === 'all') {
      out.tools = (await client.listTools()).tools.map((t) => t.name);
      out.listBoards = text(await client.callTool({ name: 'list_boards', arguments: {} }));
      const created = await client.callTool({
        name: 'create_nodes',
        arguments: { items: [{ kind: 'note', props: { text: options.note } }] },
      });
      out.created = { text: text(created), isError: created.isError ?? false };
      const read = await client.readResource({ uri: options.link });
      out.resource = read.contents[0];
      out.prompts = (await client.listPrompts()).prompts.map((p) => p.name);
      const prompt = await client.getPrompt({ name: 'catchup', arguments: { theme: '認証' } });
      out.prompt = prompt.messages[0].content.text;
    }
    await client.close();
  } catch (error) {
    out.error = String(error?.message ?? error);
    // The SDK's HTTP error carries the status as its code.
    out.code = typeof error?.code === 'number' ? error.code : null;
  }
  return out;
}

const reports = [];
for (const options of JSON.parse(sessionsText)) reports.push(await session(options));
process.stdout.write(JSON.stringify(reports));
