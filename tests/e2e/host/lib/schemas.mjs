// Schemas put in place through the test build's hooks, for tests whose subject is what
// happens after a schema exists.
import assert from "node:assert/strict";

/**
 * A two-table schema (clientes, pedidos with a formula column and a relation to clientes)
 * saved locally and to the cloud; answers its local id.
 */
export async function syncedSchema(session, name) {
  const out = await session.run(`
      const { registry } = window.__virelantTestHooks;
      const row = (fieldName, type, formula) => (formula ? { fieldName, type, formula } : { fieldName, type });
      const node = (id, x, headerTable, rows) => ({
        id, type: "customForm", position: { x, y: 0 }, width: 256, height: 208,
        style: { width: 256, height: 208 }, data: { headerTable, rows },
      });
      const id = await registry.nodesBucket.saveSchema({
        name: ${JSON.stringify(name)},
        nodes: [
          node("node-proposal-0", 0, "clientes", [row("id", "integer"), row("nombre", "string")]),
          node("node-proposal-1", 320, "pedidos", [
            row("id", "integer"), row("cliente_id", "integer"), row("cantidad", "integer"),
            row("precio_unitario", "decimal"), row("total", "decimal", "{cantidad}*{precio_unitario}"),
          ]),
        ],
        edges: [{
          id: "node-proposal-1-node-proposal-0", source: "node-proposal-1", target: "node-proposal-0",
          type: "smoothstep", style: { stroke: "#c5f404", strokeWidth: 2 },
          markerEnd: { type: "arrowclosed", color: "#c5f404" },
        }],
        cloudStatus: "draft",
        aiReplies: [],
      });
      await registry.syncSchemaExecutor.execute(id);
      return id;`);
  assert.equal(out.error, undefined, out.error);
  return out.value;
}
