import { layoutOf } from "./fingerprints";
import type { RelationEdge, TableNode } from "./schemaModel";

// The canvas's undo and redo. Each step keeps the whole canvas as it was before a change;
// the lists are immutable, so a step costs two references.

export interface CanvasSnapshot {
  readonly nodes: readonly TableNode[];
  readonly edges: readonly RelationEdge[];
}

export interface CanvasHistory {
  readonly past: readonly CanvasSnapshot[];
  readonly future: readonly CanvasSnapshot[];
  /** When the last step that only moved or resized boxes was taken, or null. */
  readonly lastMoveAt: number | null;
}

/** The steps kept; older ones are forgotten. */
export const HISTORY_STEPS = 100;

/** A drag reports every frame: moves this close together are one gesture, one step. */
export const MOVE_GESTURE_MS = 500;

export const EMPTY_HISTORY: CanvasHistory = { past: [], future: [], lastMoveAt: null };

/**
 * What a change did: nothing the user would undo (a selection, a measured size), only
 * where boxes stand and how large they are, or the schema itself.
 */
export type CanvasChangeKind = "none" | "move" | "edit";

function contentOf(snapshot: CanvasSnapshot): string {
  return JSON.stringify([
    snapshot.nodes.map((node) => [node.id, node.data]),
    layoutOf([], snapshot.edges).edges,
  ]);
}

function geometryOf(snapshot: CanvasSnapshot): string {
  return JSON.stringify(
    snapshot.nodes.map((node) => [node.position.x, node.position.y, node.width, node.height]),
  );
}

export function changeKind(before: CanvasSnapshot, after: CanvasSnapshot): CanvasChangeKind {
  if (before.nodes === after.nodes && before.edges === after.edges) {
    return "none";
  }
  if (contentOf(before) !== contentOf(after)) {
    return "edit";
  }
  return geometryOf(before) === geometryOf(after) ? "none" : "move";
}

/** The history once the canvas went from `before` to `after` at `now` (milliseconds). */
export function afterChange(
  history: CanvasHistory,
  before: CanvasSnapshot,
  after: CanvasSnapshot,
  now: number,
): CanvasHistory {
  const kind = changeKind(before, after);
  if (kind === "none") {
    return history;
  }
  const sameGesture =
    kind === "move" && history.lastMoveAt !== null && now - history.lastMoveAt < MOVE_GESTURE_MS;
  return {
    past: sameGesture ? history.past : [...history.past, before].slice(-HISTORY_STEPS),
    future: [],
    lastMoveAt: kind === "move" ? now : null,
  };
}

export interface HistoryMove {
  history: CanvasHistory;
  /** What the canvas shows now. */
  canvas: CanvasSnapshot;
}

/** One step back from `current`, or null when there is none. */
export function undo(history: CanvasHistory, current: CanvasSnapshot): HistoryMove | null {
  const canvas = history.past.at(-1);
  if (canvas === undefined) {
    return null;
  }
  return {
    history: {
      past: history.past.slice(0, -1),
      future: [...history.future, current],
      lastMoveAt: null,
    },
    canvas,
  };
}

/** One undone step again, or null when there is none. */
export function redo(history: CanvasHistory, current: CanvasSnapshot): HistoryMove | null {
  const canvas = history.future.at(-1);
  if (canvas === undefined) {
    return null;
  }
  return {
    history: {
      past: [...history.past, current].slice(-HISTORY_STEPS),
      future: history.future.slice(0, -1),
      lastMoveAt: null,
    },
    canvas,
  };
}

export type HistoryKey = "undo" | "redo";

/** Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo (Cmd on a Mac keyboard). */
export function historyKey(event: {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}): HistoryKey | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) {
    return null;
  }
  const key = event.key.toLowerCase();
  if (key === "z") {
    return event.shiftKey ? "redo" : "undo";
  }
  return key === "y" && !event.shiftKey ? "redo" : null;
}
