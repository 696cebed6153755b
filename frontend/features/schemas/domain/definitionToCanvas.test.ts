import { describe, expect, it } from "vitest";
import { canvasToDefinition } from "./canvasToDefinition";
import { definitionToCanvas } from "./definitionToCanvas";
import type { UncheckedDefinition } from "./schemaModel";

const table = (name: unknown, columns: unknown = []) => ({ name, columns });
const relation = (from_table: unknown, to_table: unknown, from_column = "f", to_column = "t") => ({
  from_table,
  from_column,
  to_table,
  to_column,
});

describe("definitionToCanvas nodes", () => {
  it("lays tables out four to a row with their columns", () => {
    const names = ["a", "b", "c", "d", "e", " f "];
    const { nodes } = definitionToCanvas({ tables: names.map((name) => table(name)) });
    expect(nodes.map((node) => [node.id, node.position.x, node.position.y])).toEqual([
      ["node-proposal-0", 0, 0],
      ["node-proposal-1", 320, 0],
      ["node-proposal-2", 640, 0],
      ["node-proposal-3", 960, 0],
      ["node-proposal-4", 0, 300],
      ["node-proposal-5", 320, 300],
    ]);
    expect(nodes[5]).toEqual({
      id: "node-proposal-5",
      type: "customForm",
      position: { x: 320, y: 300 },
      width: 256,
      height: 208,
      style: { width: 256, height: 208 },
      data: { headerTable: " f ", rows: [] },
    });
  });

  it("makes a box tall enough for its columns, up to a height, and starts a row below the tallest", () => {
    const columns = (count: number) =>
      Array.from({ length: count }, (_, i) => ({ name: `c${i}`, type: "string" }));
    const counts = [0, 5, 6, 8, 30];
    const { nodes } = definitionToCanvas({
      tables: counts.map((count, i) => table(`t${i}`, columns(count))),
    });
    // Heading 41, frame and list padding 10, 28 a line; never below 208 nor above 456.
    expect(nodes.map((node) => [node.height, node.style.height])).toEqual([
      [208, 208],
      [208, 208],
      [219, 219],
      [275, 275],
      [456, 456],
    ]);
    expect(nodes[4]?.position).toEqual({ x: 0, y: 275 + 92 });
  });

  it.each([
    ["integer", "integer"],
    [" INTEGER ", "integer"],
    ["Decimal", "decimal"],
    ["int", "string"],
    ["numeric", "string"],
    ["", "string"],
  ])("maps the column type %j to %j", (type, expected) => {
    const { nodes } = definitionToCanvas({ tables: [table("t", [{ name: "c", type }])] });
    expect(nodes[0]?.data.rows).toEqual([{ fieldName: "c", type: expected }]);
  });

  it("keeps trimmed formulas, drops blank ones and keeps column names as they are", () => {
    const { nodes } = definitionToCanvas({
      tables: [
        table("t", [
          { name: " total ", type: "decimal", formula: " {a} + 1 " },
          { name: "b", type: "integer", formula: "  " },
        ]),
      ],
    });
    expect(nodes[0]?.data.rows).toEqual([
      { fieldName: " total ", type: "decimal", formula: "{a} + 1" },
      { fieldName: "b", type: "integer" },
    ]);
  });

  it.each<[string, UncheckedDefinition, string[][]]>([
    ["no tables", {}, []],
    ["tables not a list", { tables: "x" }, []],
    ["tables without a text name", { tables: [null, table(3), table("ok")] }, [["ok"]]],
    [
      "columns not a list, and columns without a text name",
      { tables: [table("a", "x"), table("b", [{ type: "integer" }, 4, { name: "c" }])] },
      [["a"], ["b", "c"]],
    ],
  ])("skips what is malformed: %s", (_, definition, expected) => {
    const { nodes } = definitionToCanvas(definition);
    expect(
      nodes.map((node) => [node.data.headerTable, ...node.data.rows.map((r) => r.fieldName)]),
    ).toEqual(expected);
    expect(nodes.map((node) => node.id)).toEqual(expected.map((_, i) => `node-proposal-${i}`));
  });
});

describe("definitionToCanvas edges", () => {
  it("draws each relation once, with its columns, in the primary colour", () => {
    const { edges } = definitionToCanvas({
      tables: [table("a"), table("b")],
      relations: [relation("b", "a", "a_id", "id"), relation("b", "a", "otra", "id")],
    });
    expect(edges).toEqual([
      {
        id: "node-proposal-1-node-proposal-0",
        source: "node-proposal-1",
        target: "node-proposal-0",
        type: "smoothstep",
        style: { stroke: "var(--color-primary)", strokeWidth: 2 },
        markerEnd: { type: "arrowclosed", color: "var(--color-primary)" },
        data: { fromColumn: "a_id", toColumn: "id" },
      },
    ]);
  });

  it.each<[string, UncheckedDefinition, string[]]>([
    ["no relations", { tables: [table("a")] }, []],
    ["relations not a list", { tables: [table("a")], relations: {} }, []],
    ["an unknown table", { tables: [table("a")], relations: [relation("a", "z")] }, []],
    [
      "names compared exactly",
      { tables: [table("a"), table("b")], relations: [relation("A", "b")] },
      [],
    ],
    ["a table to itself", { tables: [table("a")], relations: [relation("a", "a")] }, []],
    [
      "malformed entries",
      { tables: [table("a"), table("b")], relations: [null, relation(1, "b")] },
      [],
    ],
    [
      "a repeated name takes the later table",
      { tables: [table("a"), table("b"), table("a")], relations: [relation("a", "b")] },
      ["node-proposal-2-node-proposal-1"],
    ],
  ])("%s", (_, definition, ids) => {
    expect(definitionToCanvas(definition).edges.map((edge) => edge.id)).toEqual(ids);
  });

  it("round-trips a definition through the canvas", () => {
    const definition = {
      tables: [
        { name: "clientes", columns: [{ name: "id", type: "integer" }] },
        {
          name: "pedidos",
          columns: [
            { name: "id", type: "integer" },
            { name: "cliente_id", type: "integer" },
            { name: "total", type: "decimal", formula: "{id}*2" },
          ],
        },
      ],
      relations: [relation("pedidos", "clientes", "cliente_id", "id")],
    };
    const { nodes, edges } = definitionToCanvas(definition);
    expect(canvasToDefinition(nodes, edges)).toEqual(definition);
  });
});
