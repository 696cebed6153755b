import { EdgeChangeset, NodeChangeset, type EdgeChange, type NodeChange } from "@xyflow/react";
import { describe, expect, it } from "vitest";
import { relationEdge, rows, tableNode } from "../../testing/canvas";
import {
  applyRelationChanges,
  applyTableChanges,
  isEntryTarget,
  type FlowRelation,
  type FlowTable,
} from "./canvasChanges";

const nodes = [
  tableNode("a", "clientes", rows("id")),
  tableNode("b", "pedidos", rows("id")),
  tableNode("c", "items", rows("id")),
];
const edges = [relationEdge("a", "b"), relationEdge("b", "c"), relationEdge("c", "a")];

const nodeChanges = (...changes: NodeChange<FlowTable>[]) => new NodeChangeset(changes);
const edgeChanges = (...changes: EdgeChange<FlowRelation>[]) => new EdgeChangeset(changes);

const everyKind = nodeChanges(
  { id: "a", type: "position", position: { x: 40, y: 50 }, dragging: true },
  { id: "b", type: "remove" },
  { id: "c", type: "dimensions", dimensions: { width: 300, height: 90 }, setAttributes: true },
);

describe("applyTableChanges", () => {
  it("moves, resizes and removes tables, dropping the relations of removed ones", () => {
    const after = applyTableChanges(nodes, edges, everyKind, false);
    expect(after.nodes.map((node) => [node.id, node.position, node.width, node.height])).toEqual([
      ["a", { x: 40, y: 50 }, 256, 208],
      ["c", { x: 0, y: 0 }, 300, 90],
    ]);
    expect(after.edges.map((edge) => edge.id)).toEqual(["c-a"]);
  });

  it("changes nothing of a read-only schema but selection and measured sizes", () => {
    expect(applyTableChanges(nodes, edges, everyKind, true)).toEqual({ nodes, edges });
    const after = applyTableChanges(
      nodes,
      edges,
      nodeChanges(
        { id: "b", type: "select", selected: true },
        { id: "b", type: "remove" },
        { id: "c", type: "dimensions", dimensions: { width: 256, height: 120 } },
      ),
      true,
    );
    expect(after.nodes.map((node) => [node.id, node.selected, node.width])).toEqual([
      ["a", undefined, 256],
      ["b", true, 256],
      ["c", undefined, 256],
    ]);
    expect(after.nodes[2]?.measured).toEqual({ width: 256, height: 120 });
    expect(after.edges).toBe(edges);
  });

  it("keeps both lists when nothing is reported", () => {
    const after = applyTableChanges(nodes, edges, nodeChanges(), false);
    expect(after.nodes).toBe(nodes);
    expect(after.edges).toBe(edges);
  });
});

describe("applyRelationChanges", () => {
  const removeAndSelect = edgeChanges(
    { id: "a-b", type: "remove" },
    { id: "b-c", type: "select", selected: true },
  );

  it.each([
    [false, ["b-c", "c-a"]],
    [true, ["a-b", "b-c", "c-a"]],
  ])("read-only %s keeps %j, selecting in both", (readOnly, kept) => {
    const after = applyRelationChanges(edges, removeAndSelect, readOnly);
    expect(after.map((edge) => edge.id)).toEqual(kept);
    expect(after.find((edge) => edge.id === "b-c")?.selected).toBe(true);
  });
});

describe("isEntryTarget", () => {
  const inside = (html: string) => {
    document.body.innerHTML = html;
    return document.getElementById("t");
  };

  it.each([
    ["a text field", '<input id="t">', true],
    ["a text area", '<textarea id="t"></textarea>', true],
    ["a drop-down", '<select id="t"></select>', true],
    ["an option of a listbox", '<ul role="listbox"><li id="t" role="option">x</li></ul>', true],
    ["editable content", '<div contenteditable="true"><b id="t">x</b></div>', true],
    ["a button", '<button id="t">x</button>', false],
    ["the canvas", '<div class="react-flow__pane" id="t"></div>', false],
  ])("%s: %s", (_, html, expected) => {
    expect(isEntryTarget(inside(html))).toBe(expected);
  });

  it("is false without an element", () => {
    expect(isEntryTarget(null)).toBe(false);
    expect(isEntryTarget(window)).toBe(false);
  });
});
