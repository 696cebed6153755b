import { describe, expect, it } from "vitest";
import { relationEdge, rows, tableNode } from "../testing/canvas";
import {
  addColumn,
  addTable,
  connect,
  removeColumn,
  removeEdgesOfNodes,
  renameColumn,
  renameRelationColumn,
  renameTable,
  resizeTable,
  setFormula,
} from "./canvasOperations";
import type { EdgeLineStyle, TableNode } from "./schemaModel";

const a = tableNode("a", "clientes", rows("id:integer", "nombre"));
const b = tableNode("b", "pedidos", rows("id:integer", "total:decimal=1+1"));

describe("addTable", () => {
  it("appends a named box of two string columns at the point, sized in both places", () => {
    const nodes = addTable([a], { x: 12.5, y: -40 }, () => "node-node-x");
    expect(nodes[0]).toBe(a);
    expect(nodes[1]).toEqual({
      id: "node-node-x",
      type: "customForm",
      position: { x: 12.5, y: -40 },
      width: 200,
      height: 120,
      style: { width: 200, height: 120 },
      data: {
        headerTable: "Mi Servicio",
        rows: [
          { fieldName: "nombre", type: "string" },
          { fieldName: "metodo", type: "string" },
        ],
      },
    });
  });

  it("gives each new table an id of its own by default", () => {
    const [first, second] = addTable(addTable([], { x: 0, y: 0 }), { x: 0, y: 0 });
    expect(first?.id).toMatch(/^node-node-[A-Za-z0-9_-]{21}$/);
    expect(second?.id).not.toBe(first?.id);
  });
});

describe("node updates", () => {
  it("addColumn appends to that table only and leaves the others untouched", () => {
    const nodes = addColumn([a, b], "b", { fieldName: "fecha", type: "string" });
    expect(nodes[0]).toBe(a);
    expect(nodes[1]?.data.rows.map((row) => row.fieldName)).toEqual(["id", "total", "fecha"]);
    expect(b.data.rows).toHaveLength(2);
  });

  it("resizeTable sets the size on the node and in its style, keeping other style keys", () => {
    const styled = { ...a, style: { ...a.style, opacity: 0.5 } };
    const [node] = resizeTable([styled], "a", 300, 90);
    expect(node).toMatchObject({ width: 300, height: 90, style: { width: 300, height: 90 } });
    expect(node?.style.opacity).toBe(0.5);
  });

  it.each([
    [
      "addColumn",
      (nodes: TableNode[]) => addColumn(nodes, "zz", { fieldName: "x", type: "string" }),
    ],
    ["resizeTable", (nodes: TableNode[]) => resizeTable(nodes, "zz", 1, 1)],
    ["setFormula", (nodes: TableNode[]) => setFormula(nodes, "zz", "id", "1")],
  ])("%s on a missing table answers the same list", (_, run) => {
    const nodes = [a];
    expect(run(nodes)).toBe(nodes);
  });

  it.each<[string, string | undefined, string | undefined]>([
    ["trims and sets a formula", "  {id}*2 ", "{id}*2"],
    ["replaces an existing formula", "3", "3"],
    ["removes the formula for blank text", "   ", undefined],
    ["removes the formula when none is given", undefined, undefined],
  ])("setFormula %s", (_, formula, expected) => {
    const [, node] = setFormula([a, b], "b", "total", formula);
    const total = node?.data.rows[1];
    expect(total?.formula).toBe(expected);
    expect(total !== undefined && "formula" in total).toBe(expected !== undefined);
    expect(node?.data.rows[0]).toEqual({ fieldName: "id", type: "integer" });
  });

  it("setFormula matches the column name exactly", () => {
    const [node] = setFormula([a], "a", "Nombre", "1");
    expect(node?.data.rows.some((row) => row.formula !== undefined)).toBe(false);
  });
});

describe("connect", () => {
  it.each<[EdgeLineStyle, string | undefined]>([
    ["solid", undefined],
    ["dashed", "8 4"],
    ["dotted", "2 4"],
  ])("draws a %s relation from source to target", (lineStyle, dash) => {
    const [edge] = connect([a, b], [], "a", "b", lineStyle);
    expect(edge).toEqual({
      id: "a-b",
      source: "a",
      target: "b",
      type: "smoothstep",
      style: {
        stroke: "#c5f404",
        strokeWidth: 2,
        ...(dash === undefined ? {} : { strokeDasharray: dash }),
      },
      markerEnd: { type: "arrowclosed", color: "#c5f404" },
    });
    expect(edge !== undefined && "strokeDasharray" in edge.style).toBe(dash !== undefined);
    expect(edge !== undefined && "data" in edge).toBe(false);
  });

  it("adds a relation once per direction and none to a missing table", () => {
    const once = connect([a, b], [], "a", "b", "solid");
    expect(connect([a, b], once, "a", "b", "dashed")).toBe(once);
    const both = connect([a, b], once, "b", "a", "solid");
    expect(both.map((edge) => edge.id)).toEqual(["a-b", "b-a"]);
    expect(connect([a, b], both, "a", "gone", "solid")).toBe(both);
    expect(connect([a, b], both, "gone", "b", "solid")).toBe(both);
  });
});

describe("removeEdgesOfNodes", () => {
  const edges = [relationEdge("a", "b"), relationEdge("b", "c"), relationEdge("c", "d")];

  it.each([
    [["b"], ["c-d"]],
    [["a", "d"], ["b-c"]],
    [["x"], ["a-b", "b-c", "c-d"]],
  ])("removing %j keeps %j", (ids, kept) => {
    expect(removeEdgesOfNodes(edges, new Set(ids)).map((edge) => edge.id)).toEqual(kept);
  });
});

describe("renaming and removing", () => {
  const priced = tableNode(
    "p",
    "pedidos",
    rows("id:integer", "precio:decimal", "total:decimal={Precio}*2", 'nota={precio} & "{precio}"'),
  );

  it("renames a table, leaving the other tables as they are", () => {
    const nodes = renameTable([a, b], "b", "ventas");
    expect(nodes[0]).toBe(a);
    expect(nodes[1]?.data.headerTable).toBe("ventas");
  });

  it("renames a column and the formulas of its table follow the new name", () => {
    const [renamed] = renameColumn([priced, b], "p", "precio", "importe");
    expect(renamed?.data.rows).toEqual(
      rows(
        "id:integer",
        "importe:decimal",
        "total:decimal={importe}*2",
        'nota={importe} & "{precio}"',
      ),
    );
  });

  it("removes a column and leaves the formula that used it for the check to flag", () => {
    const [left] = removeColumn([priced], "p", "precio");
    expect(left?.data.rows.map((row) => [row.fieldName, row.formula])).toEqual([
      ["id", undefined],
      ["total", "{Precio}*2"],
      ["nota", '{precio} & "{precio}"'],
    ]);
  });

  it("moves the named ends of relations built from a definition with the column", () => {
    const edges = [
      relationEdge("p", "a", { fromColumn: "cliente_id", toColumn: "id" }),
      relationEdge("b", "p", { fromColumn: "cliente_id", toColumn: "id" }),
      relationEdge("p", "b"),
    ];
    expect(renameRelationColumn(edges, "p", "cliente_id", "cliente").map((e) => e.data)).toEqual([
      { fromColumn: "cliente", toColumn: "id" },
      { fromColumn: "cliente_id", toColumn: "id" },
      undefined,
    ]);
    expect(renameRelationColumn(edges, "p", "id", "clave").map((e) => e.data?.toColumn)).toEqual([
      "id",
      "clave",
      undefined,
    ]);
    expect(renameRelationColumn(edges, "p", "nada", "x")).toBe(edges);
  });
});
