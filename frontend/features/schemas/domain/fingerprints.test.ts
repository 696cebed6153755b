import { describe, expect, it } from "vitest";
import { relationEdge, rows, tableNode } from "../testing/canvas";
import {
  definitionFingerprint,
  isUsableLayout,
  layoutFingerprint,
  layoutOf,
  syncStateOf,
} from "./fingerprints";
import type { NodeSchema, RelationEdge, TableNode } from "./schemaModel";

const nodes = [
  tableNode("a", "clientes", rows("id:integer", "nombre"), { x: 100, y: 40 }),
  tableNode("b", "pedidos", rows("id:integer", "cliente_id:integer"), { x: 400, y: 40 }),
];
const edges = [relationEdge("b", "a")];

describe("layoutOf", () => {
  it("picks exactly the layout keys of nodes and edges", () => {
    const node = { ...nodes[0]!, selected: true, measured: { width: 1, height: 2 } };
    const edge = { ...edges[0]!, animated: true };
    const layout = layoutOf([node], [edge]);
    expect(Object.keys(layout.nodes[0]!)).toEqual([
      "id",
      "type",
      "position",
      "width",
      "height",
      "style",
      "data",
    ]);
    expect(Object.keys(layout.edges[0]!)).toEqual([
      "id",
      "source",
      "target",
      "type",
      "style",
      "markerEnd",
      "data",
    ]);
  });
});

describe("layoutFingerprint", () => {
  const base = layoutFingerprint(nodes, edges);
  const moved = (change: (node: TableNode) => TableNode) =>
    layoutFingerprint([change(nodes[0]!), nodes[1]!], edges);

  it.each<[string, (node: TableNode) => TableNode]>([
    ["a move below half a unit", (n) => ({ ...n, position: { x: 100.3, y: 39.6 } })],
    ["a resize below half a unit", (n) => ({ ...n, width: 256.4, height: 207.5 })],
    ["a style size below half a unit", (n) => ({ ...n, style: { width: 255.5, height: 208.2 } })],
    ["transient editor fields", (n) => ({ ...n, selected: true, measured: { width: 9 } })],
    ["key order", (n) => Object.fromEntries(Object.entries(n).reverse()) as TableNode],
  ])("ignores %s", (_, change) => {
    expect(moved(change)).toBe(base);
  });

  it.each<[string, (node: TableNode) => TableNode]>([
    ["a move of half a unit", (n) => ({ ...n, position: { x: 100.5, y: 40 } })],
    ["a resize", (n) => ({ ...n, width: 300 })],
    ["a style resize", (n) => ({ ...n, style: { width: 256, height: 300 } })],
    ["a rename", (n) => ({ ...n, data: { ...n.data, headerTable: "otros" } })],
  ])("sees %s", (_, change) => {
    expect(moved(change)).not.toBe(base);
  });

  it("sees a change of edge style", () => {
    const dashed: RelationEdge = {
      ...edges[0]!,
      style: { ...edges[0]!.style, strokeDasharray: "8 4" },
    };
    expect(layoutFingerprint(nodes, [dashed])).not.toBe(base);
  });

  it("writes sorted keys, rounded sizes and no undefined members", () => {
    const node = tableNode("n", "t", [], { x: -2.5, y: 1.5 });
    expect(layoutFingerprint([{ ...node, width: 10.5, height: 3 }], [])).toBe(
      '{"edges":[],"nodes":[{"data":{"headerTable":"t","rows":[]},"height":3,"id":"n",' +
        '"position":{"x":-2,"y":2},"style":{"height":208,"width":256},' +
        '"type":"customForm","width":11}]}',
    );
  });

  it("gives a received layout the fingerprint of the same canvas", () => {
    const received = JSON.parse(JSON.stringify({ ...layoutOf(nodes, edges), extra: 1 }));
    expect(layoutFingerprint(received)).toBe(base);
  });
});

describe("definitionFingerprint", () => {
  it("is the compact JSON of the definition", () => {
    expect(definitionFingerprint([tableNode("a", " t ", rows("x:integer"))], [])).toBe(
      '{"tables":[{"name":"t","columns":[{"name":"x","type":"integer"}]}],"relations":[]}',
    );
  });
});

describe("isUsableLayout", () => {
  const good = {
    nodes: [{ id: "n", position: { x: 0, y: 1.5 }, data: { headerTable: "t", rows: [] } }],
    edges: [],
  };
  const withNode = (node: unknown) => ({ nodes: [good.nodes[0], node], edges: [] });
  it.each<[string, unknown, boolean]>([
    ["a well-formed layout", good, true],
    ["no layout", undefined, false],
    ["a text", "layout", false],
    ["empty nodes", { nodes: [], edges: [] }, false],
    ["no edges list", { nodes: good.nodes }, false],
    ["nodes not a list", { nodes: {}, edges: [] }, false],
    ["a node id that is a number", withNode({ ...good.nodes[0], id: 1 }), false],
    ["a position as text", withNode({ ...good.nodes[0], position: { x: "0", y: 0 } }), false],
    ["no position", withNode({ id: "m", data: good.nodes[0]!.data }), false],
    ["no header", withNode({ ...good.nodes[0], data: { rows: [] } }), false],
    [
      "rows not a list",
      withNode({ ...good.nodes[0], data: { headerTable: "t", rows: {} } }),
      false,
    ],
    ["a null node", withNode(null), false],
  ])("%s: %s", (_, layout, usable) => {
    expect(isUsableLayout(layout)).toBe(usable);
  });
});

describe("syncStateOf", () => {
  const synced: NodeSchema = {
    id: 1,
    name: "Ventas",
    nodes,
    edges,
    cloudId: "c-1",
    cloudStatus: "draft",
    syncedDefinition: definitionFingerprint(nodes, edges),
    syncedLayout: layoutFingerprint(nodes, edges),
    aiReplies: [],
  };
  const retyped = [
    { ...nodes[0]!, data: { ...nodes[0]!.data, rows: rows("id:integer", "nombre:decimal") } },
    nodes[1]!,
  ];
  const nudged = [{ ...nodes[0]!, position: { x: 100.3, y: 40 } }, nodes[1]!];
  const dragged = [{ ...nodes[0]!, position: { x: 180, y: 40 } }, nodes[1]!];
  it.each<[string, NodeSchema, string]>([
    ["never saved to the cloud", { ...synced, cloudId: undefined }, "local"],
    ["as saved", synced, "synced"],
    ["moved by less than half a unit", { ...synced, nodes: nudged }, "synced"],
    ["a column retyped", { ...synced, nodes: retyped }, "pending"],
    ["a table dragged", { ...synced, nodes: dragged }, "pending"],
    ["an edge removed", { ...synced, edges: [] }, "pending"],
    [
      "no fingerprints yet",
      { ...synced, syncedDefinition: undefined, syncedLayout: undefined },
      "pending",
    ],
  ])("%s: %s", (_, record, state) => {
    expect(syncStateOf(record)).toBe(state);
  });
});
