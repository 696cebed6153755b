import { useStore } from "jotai";
import { useEffect } from "react";
import { canvasEdgesAtom, canvasNodesAtom, schemaReadOnlyAtom } from "../../state/designerAtoms";
import {
  afterChange,
  EMPTY_HISTORY,
  historyKey,
  redo,
  undo,
  type CanvasSnapshot,
} from "../../domain/canvasHistory";
import { isEntryTarget } from "./canvasChanges";

/**
 * Undo and redo of the open schema's canvas with the keyboard, for as long as the canvas is
 * shown (it is drawn anew for each schema, so each one starts with no history). Every
 * change of the canvas cells is watched, whoever made it; the changes of one event (a table
 * removed with its relations) are taken together once the event is over. What undo puts
 * back is an ordinary change of the cells, so the autosave stores it.
 */
export function useCanvasHistory(): void {
  const store = useStore();

  useEffect(() => {
    const read = (): CanvasSnapshot => ({
      nodes: store.get(canvasNodesAtom),
      edges: store.get(canvasEdgesAtom),
    });
    let history = EMPTY_HISTORY;
    let settled = read();
    let pending = false;

    const settle = () => {
      pending = false;
      const now = read();
      history = afterChange(history, settled, now, performance.now());
      settled = now;
    };
    const onChange = () => {
      if (!pending) {
        pending = true;
        queueMicrotask(settle);
      }
    };
    const stopNodes = store.sub(canvasNodesAtom, onChange);
    const stopEdges = store.sub(canvasEdgesAtom, onChange);

    const onKeyDown = (event: KeyboardEvent) => {
      const key = historyKey(event);
      if (
        key === null ||
        store.get(schemaReadOnlyAtom) ||
        isEntryTarget(event.target) ||
        // A dialog over the canvas keeps its keys.
        (event.target instanceof Element && event.target.closest("[role='dialog']") !== null)
      ) {
        return;
      }
      event.preventDefault();
      if (pending) {
        settle();
      }
      const move = (key === "undo" ? undo : redo)(history, settled);
      if (move === null) {
        return;
      }
      history = move.history;
      settled = move.canvas;
      store.set(canvasNodesAtom, move.canvas.nodes);
      store.set(canvasEdgesAtom, move.canvas.edges);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => {
      stopNodes();
      stopEdges();
      window.removeEventListener("keydown", onKeyDown);
    };
  }, [store]);
}
