// Reads SQL files with PostgreSQL's own parser (libpg-query) and prints, as JSON, what their
// CREATE TABLE statements define and which references ALTER TABLE adds.
// Usage: node pg_tables.mjs NODE_MODULES FILE...
import { pathToFileURL } from 'node:url';
import { readFileSync } from 'node:fs';

const [modules, ...files] = process.argv.slice(2);
const pg = await import(pathToFileURL(`${modules}/libpg-query/wasm/index.js`));

const names = (list) => (list || []).map((n) => n.String.sval);
const strings = (node, found = []) => {
  if (Array.isArray(node)) node.forEach((n) => strings(n, found));
  else if (node && typeof node === 'object') {
    if (node.A_Const && node.A_Const.sval) found.push(node.A_Const.sval.sval);
    Object.values(node).forEach((n) => strings(n, found));
  }
  return found;
};
const reference = (c, column) => ({
  column,
  refTable: c.pktable.relname,
  refColumn: names(c.pk_attrs)[0] ?? null,
});

const result = {};
for (const file of files) {
  const tree = await pg.parse(readFileSync(file, 'utf8'));
  const tables = [];
  const alterRefs = [];
  for (const { stmt } of tree.stmts) {
    if (stmt.CreateStmt) {
      const table = { name: stmt.CreateStmt.relation.relname, columns: [], refs: [] };
      const keys = new Set();
      for (const element of stmt.CreateStmt.tableElts || []) {
        if (element.ColumnDef) {
          const def = element.ColumnDef;
          const column = { name: def.colname, pk: false, notnull: false, commaDefault: false };
          for (const { Constraint: c } of def.constraints || []) {
            if (c.contype === 'CONSTR_NOTNULL') column.notnull = true;
            if (c.contype === 'CONSTR_PRIMARY') column.pk = true;
            if (c.contype === 'CONSTR_DEFAULT') column.commaDefault = strings(c.raw_expr).some((s) => s.includes(','));
            if (c.contype === 'CONSTR_FOREIGN') table.refs.push(reference(c, def.colname));
          }
          table.columns.push(column);
        } else if (element.Constraint) {
          const c = element.Constraint;
          if (c.contype === 'CONSTR_PRIMARY') names(c.keys).forEach((k) => keys.add(k));
          if (c.contype === 'CONSTR_FOREIGN') table.refs.push(reference(c, names(c.fk_attrs)[0]));
        }
      }
      for (const column of table.columns) column.pk = column.pk || keys.has(column.name);
      tables.push(table);
    } else if (stmt.AlterTableStmt) {
      for (const { AlterTableCmd: cmd } of stmt.AlterTableStmt.cmds || []) {
        const c = cmd.def && cmd.def.Constraint;
        if (cmd.subtype === 'AT_AddConstraint' && c && c.contype === 'CONSTR_FOREIGN')
          alterRefs.push({ table: stmt.AlterTableStmt.relation.relname, ...reference(c, names(c.fk_attrs)[0]) });
      }
    }
  }
  result[file] = { tables, alterRefs };
}
process.stdout.write(JSON.stringify(result));
