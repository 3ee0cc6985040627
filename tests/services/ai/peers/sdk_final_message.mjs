// The official Messages API client reads one streamed reply from the test's loopback server
// and prints its final message: blocks, stop reason and usage, as JSON on one line.
// Arguments: the node_modules folder that holds the client, the server's base URL.
import { createRequire } from 'node:module';
import path from 'node:path';

const [nodeModules, baseURL] = process.argv.slice(2);
const require = createRequire(path.join(nodeModules, 'index.js'));
const Anthropic = require('@anthropic-ai/sdk').default;

const client = new Anthropic({ apiKey: 'sk-ant-peer-test', baseURL, maxRetries: 0, timeout: 60000 });
const stream = client.messages.stream({
  model: 'claude-sonnet-5',
  max_tokens: 1024,
  messages: [{ role: 'user', content: '図を直して' }],
});
const message = await stream.finalMessage();
process.stdout.write(JSON.stringify({ content: message.content, stop_reason: message.stop_reason, usage: message.usage }));
