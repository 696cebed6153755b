import { useAtomValue } from "jotai";
import { useEffect, useRef } from "react";
import { canvasEdgesAtom, canvasNodesAtom, currentSchemaIdAtom } from "../../state/designerAtoms";

export const AUTOSAVE_DELAY_MS = 2000;

/**
 * Stores the open schema 2 seconds after its canvas last changed. Only a new node or edge
 * list counts: the lists that come with opening another schema are that schema's stored
 * state, so the switch itself saves nothing (and drops a save still due for the schema
 * left behind). Leaving the editor drops a pending save too; the way out saves explicitly.
 */
export function useAutosave(save: () => Promise<void>): void {
  const nodes = useAtomValue(canvasNodesAtom);
  const edges = useAtomValue(canvasEdgesAtom);
  const schemaId = useAtomValue(currentSchemaIdAtom);
  const saveRef = useRef(save);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const seen = useRef({ nodes, edges, schemaId });

  useEffect(() => {
    saveRef.current = save;
  }, [save]);

  useEffect(() => {
    const before = seen.current;
    seen.current = { nodes, edges, schemaId };
    if (before.nodes === nodes && before.edges === edges && before.schemaId === schemaId) {
      return;
    }
    clearTimeout(timer.current);
    timer.current = undefined;
    if (before.schemaId !== schemaId) {
      return;
    }
    timer.current = setTimeout(() => {
      timer.current = undefined;
      saveRef.current().catch((error: unknown) => {
        console.error("[schema] no se pudo guardar automaticamente", error);
      });
    }, AUTOSAVE_DELAY_MS);
  }, [nodes, edges, schemaId]);

  useEffect(() => () => clearTimeout(timer.current), []);
}
