// The snippets of each file as jsonc-parser reads them (comments and trailing commas allowed),
// in the snippet format's shape: one line of JSON per file, snippets in the file's order.
const fs = require('fs');
const jsonc = require(process.argv[2]);

const strings = (value) =>
    typeof value === 'string' ? [value]
    : Array.isArray(value) && value.every((v) => typeof v === 'string') ? value
    : null;

for (const file of process.argv.slice(3)) {
    const errors = [];
    const root = jsonc.parse(fs.readFileSync(file, 'utf8'), errors, { allowTrailingComma: true, disallowComments: false });
    const out = [];
    if (errors.length === 0 && root && typeof root === 'object' && !Array.isArray(root)) {
        for (const [name, value] of Object.entries(root)) {
            if (!value || typeof value !== 'object' || Array.isArray(value))
                continue;
            const prefixes = strings(value.prefix);
            if (!prefixes || prefixes.length === 0)
                continue;
            let body;
            if (typeof value.body === 'string')
                body = value.body;
            else if (strings(value.body) && Array.isArray(value.body))
                body = value.body.join('\n');
            else
                continue;
            const scope = typeof value.scope === 'string'
                ? value.scope.split(',').map((s) => s.replace(/^[ \t]+|[ \t]+$/g, '')).filter((s) => s.length > 0)
                : [];
            out.push({ name, prefixes, body,
                       description: typeof value.description === 'string' ? value.description : null,
                       scope: scope.sort() });
        }
    }
    process.stdout.write(JSON.stringify(out) + '\n');
}
