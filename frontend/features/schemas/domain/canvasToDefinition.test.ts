import { describe, expect, it } from "vitest";
import { relationEdge, rows, tableNode } from "../testing/canvas";
import { canvasToDefinition, relationProblems } from "./canvasToDefinition";
import type { RelationEdge, SchemaRelation, TableNode } from "./schemaModel";

const rel = (from: string, to: string): SchemaRelation => {
  const [from_table = "", from_column = ""] = from.split(".");
  const [to_table = "", to_column = ""] = to.split(".");
  return { from_table, from_column, to_table, to_column };
};

describe("canvasToDefinition tables", () => {
  it("trims names and formulas, keeps types, drops blank formulas, in key order", () => {
    const node = tableNode("n1", "  ventas ", [
      { fieldName: " id ", type: "integer" },
      { fieldName: "total", type: " Decimal", formula: "  {a}*2 " },
      { fieldName: "nota", type: "string", formula: "   " },
    ]);
    const definition = canvasToDefinition([node], []);
    expect(JSON.stringify(definition)).toBe(
      '{"tables":[{"name":"ventas","columns":[' +
        '{"name":"id","type":"integer"},' +
        '{"name":"total","type":" Decimal","formula":"{a}*2"},' +
        '{"name":"nota","type":"string"}]}],"relations":[]}',
    );
  });
});

describe("canvasToDefinition relations", () => {
  const clientes = tableNode("c", "Clientes", rows("ID:integer", "nombre"));
  const pedidos = tableNode("p", "pedidos", rows("id:integer", "Cliente_ID:integer"));
  const productos = tableNode("x", "productos", rows("codigo"));

  it.each<[string, TableNode[], RelationEdge[], SchemaRelation[]]>([
    ["an edge to itself yields nothing", [clientes], [relationEdge("c", "c")], []],
    ["an edge to a vanished node yields nothing", [clientes], [relationEdge("c", "gone")], []],
    [
      "explicit columns win over inference, a missing to-column is empty",
      [clientes, pedidos],
      [relationEdge("p", "c", { fromColumn: "otra" })],
      [rel("pedidos.otra", "Clientes.")],
    ],
    [
      "an empty explicit column falls back to inference",
      [clientes, pedidos],
      [relationEdge("p", "c", { fromColumn: "", toColumn: "ID" })],
      [rel("pedidos.Cliente_ID", "Clientes.ID")],
    ],
    [
      "the foreign key on the source side",
      [clientes, pedidos],
      [relationEdge("p", "c")],
      [rel("pedidos.Cliente_ID", "Clientes.ID")],
    ],
    [
      "the foreign key on the target side reverses the relation",
      [clientes, pedidos],
      [relationEdge("c", "p")],
      [rel("pedidos.Cliente_ID", "Clientes.ID")],
    ],
    [
      "opposite edges without keys give two relations",
      [clientes, productos],
      [relationEdge("c", "x"), relationEdge("x", "c")],
      [rel("Clientes.", "productos."), rel("productos.", "Clientes.")],
    ],
    [
      "two edges inferring the same relation give one",
      [clientes, pedidos],
      [relationEdge("c", "p"), relationEdge("p", "c")],
      [rel("pedidos.Cliente_ID", "Clientes.ID")],
    ],
    [
      "a target without an id column gives an empty to-column",
      [tableNode("c", "clientes", rows("codigo")), tableNode("p", "pedidos", rows("id_clientes"))],
      [relationEdge("p", "c")],
      [rel("pedidos.id_clientes", "clientes.")],
    ],
  ])("%s", (_, nodes, edges, relations) => {
    expect(canvasToDefinition(nodes, edges).relations).toEqual(relations);
  });

  it.each([
    ["cliente_id", "clientes"],
    ["client_id", "clientes"],
    ["clientes_id", "clientes"],
    ["id_cliente", "clientes"],
    [" ID_CLIENTES ", "clientes"],
    ["mes_id", "mes"],
    ["me_id", "mes"],
    ["m_id", "mes"],
  ])("%j points at a table named %j", (column, table) => {
    const target = tableNode("t", table, rows("id"));
    const source = tableNode("s", "otra", rows("nombre", column));
    expect(canvasToDefinition([source, target], [relationEdge("s", "t")]).relations).toEqual([
      rel(`otra.${column.trim()}`, `${table}.id`),
    ]);
  });

  it.each(["clientesid", "cliente", "x_cliente_id", "clientes_ids"])(
    "%j does not point at clientes",
    (column) => {
      const target = tableNode("t", "clientes", rows("id"));
      const source = tableNode("s", "otra", rows(column));
      expect(canvasToDefinition([source, target], [relationEdge("s", "t")]).relations).toEqual([
        rel("otra.", "clientes."),
      ]);
    },
  );

  it("takes the first qualifying column in row order", () => {
    const target = tableNode("t", "clientes", rows("id"));
    const source = tableNode("s", "otra", rows("id_cliente", "cliente_id"));
    expect(canvasToDefinition([source, target], [relationEdge("s", "t")]).relations).toEqual([
      rel("otra.id_cliente", "clientes.id"),
    ]);
  });
});

describe("relationProblems", () => {
  it("names what a relation lacks to become a drop-down, and nothing for a sound one", () => {
    const nodes = [
      tableNode("c", "Clientes", rows("id:integer")),
      tableNode("p", "pedidos", rows("id:integer", "cliente_id:integer")),
      tableNode("n", "notas", rows("texto", "pedido_id:integer")),
      tableNode("x", "extras", rows("texto")),
    ];
    const edges = [
      relationEdge("p", "c"),
      relationEdge("c", "p"),
      relationEdge("n", "p"),
      relationEdge("p", "n"),
      relationEdge("x", "c"),
      relationEdge("c", "p", { fromColumn: "id", toColumn: "" }),
    ];
    expect([...relationProblems(nodes, edges)]).toEqual([
      ["x-c", "Falta clientes_id en extras"],
      ["c-p", "Falta id en pedidos"],
    ]);
  });
});
