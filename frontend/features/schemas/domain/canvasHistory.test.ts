import { describe, expect, it } from "vitest";
import { relationEdge, rows, tableNode } from "../testing/canvas";
import { addColumn, addTable, connect, resizeTable } from "./canvasOperations";
import {
  afterChange,
  changeKind,
  EMPTY_HISTORY,
  HISTORY_STEPS,
  historyKey,
  MOVE_GESTURE_MS,
  redo,
  undo,
  type CanvasHistory,
  type CanvasSnapshot,
} from "./canvasHistory";

const a = tableNode("a", "clientes", rows("id:integer"));
const b = tableNode("b", "pedidos", rows("id:integer", "clientes_id:integer"));
const start: CanvasSnapshot = { nodes: [a, b], edges: [] };
const moved = (x: number): CanvasSnapshot => ({
  nodes: [{ ...a, position: { x, y: 0 } }, b],
  edges: [],
});

describe("changeKind", () => {
  it.each<[string, CanvasSnapshot, string]>([
    ["a selection", { nodes: [{ ...a, selected: true }, b], edges: [] }, "none"],
    [
      "a measured size",
      { nodes: [{ ...a, measured: { width: 9, height: 9 } }, b], edges: [] },
      "none",
    ],
    ["a move", moved(40), "move"],
    ["a resize", { nodes: resizeTable(start.nodes, "a", 300, 200), edges: [] }, "move"],
    [
      "a new column",
      { nodes: addColumn(start.nodes, "a", { fieldName: "x", type: "string" }), edges: [] },
      "edit",
    ],
    [
      "a renamed table",
      { nodes: [{ ...a, data: { ...a.data, headerTable: "c" } }, b], edges: [] },
      "edit",
    ],
    ["a new table", { nodes: addTable(start.nodes, { x: 0, y: 0 }, () => "n"), edges: [] }, "edit"],
    [
      "a relation",
      { nodes: start.nodes, edges: connect(start.nodes, [], "b", "a", "solid") },
      "edit",
    ],
  ])("%s", (_, after, kind) => {
    expect(changeKind(start, after)).toBe(kind);
  });

  it("reads a selected relation as no change", () => {
    const edges = [relationEdge("b", "a")];
    expect(
      changeKind(
        { nodes: [a, b], edges },
        { nodes: [a, b], edges: [{ ...edges[0]!, selected: true }] },
      ),
    ).toBe("none");
  });
});

/** Replays changes through the history, each at its time. */
function replay(steps: [CanvasSnapshot, number][]): {
  history: CanvasHistory;
  last: CanvasSnapshot;
} {
  let history = EMPTY_HISTORY;
  let last = start;
  for (const [next, at] of steps) {
    history = afterChange(history, last, next, at);
    last = next;
  }
  return { history, last };
}

describe("afterChange, undo and redo", () => {
  it("takes the frames of one drag as one step, and a later drag as another", () => {
    const { history } = replay([
      [moved(10), 0],
      [moved(20), 16],
      [moved(30), 32],
      [moved(90), 32 + MOVE_GESTURE_MS],
    ]);
    expect(history.past).toEqual([start, moved(30)]);
  });

  it("walks back and forth through edits, and a new edit forgets what was undone", () => {
    const renamed: CanvasSnapshot = {
      nodes: [{ ...a, data: { ...a.data, headerTable: "c" } }, b],
      edges: [],
    };
    const related: CanvasSnapshot = { nodes: renamed.nodes, edges: [relationEdge("b", "a")] };
    const { history, last } = replay([
      [moved(10), 0],
      [renamed, 10],
      [related, 20],
    ]);
    const back = undo(history, last)!;
    expect(back.canvas).toBe(renamed);
    const twice = undo(back.history, back.canvas)!;
    expect(twice.canvas).toEqual(moved(10));
    const again = redo(twice.history, twice.canvas)!;
    expect(again.canvas).toBe(renamed);
    expect(redo(again.history, again.canvas)?.canvas).toBe(related);

    const branched = afterChange(again.history, again.canvas, start, 30);
    expect(branched.future).toEqual([]);
    expect(redo(branched, start)).toBeNull();
  });

  it(`keeps the last ${HISTORY_STEPS} steps, so fifty and more can be undone`, () => {
    const edits = Array.from({ length: HISTORY_STEPS + 20 }, (_, i): [CanvasSnapshot, number] => [
      { nodes: addColumn(start.nodes, "a", { fieldName: `c${i}`, type: "string" }), edges: [] },
      i,
    ]);
    let { history, last } = replay(edits);
    expect(history.past).toHaveLength(HISTORY_STEPS);
    let undone = 0;
    for (let move = undo(history, last); move !== null; move = undo(history, last)) {
      ({ history } = move);
      last = move.canvas;
      undone += 1;
    }
    expect(undone).toBe(HISTORY_STEPS);
    expect(last).toBe(edits[19]![0]);
    expect(undo(EMPTY_HISTORY, start)).toBeNull();
  });
});

describe("historyKey", () => {
  const press = (
    key: string,
    mods: Partial<Record<"ctrlKey" | "metaKey" | "shiftKey" | "altKey", boolean>> = {},
  ) => historyKey({ key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods });

  it.each([
    ["z", { ctrlKey: true }, "undo"],
    ["Z", { ctrlKey: true, shiftKey: true }, "redo"],
    ["y", { ctrlKey: true }, "redo"],
    ["z", { metaKey: true }, "undo"],
    ["z", {}, null],
    ["z", { ctrlKey: true, altKey: true }, null],
    ["Y", { ctrlKey: true, shiftKey: true }, null],
    ["x", { ctrlKey: true }, null],
  ])("%s with %j", (key, mods, expected) => {
    expect(press(key, mods)).toBe(expected);
  });
});
