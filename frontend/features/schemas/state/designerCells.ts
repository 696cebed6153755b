import type { AppStore } from "../../../core/state";
import {
  aiRepliesAtom,
  canvasEdgesAtom,
  canvasNodesAtom,
  currentSchemaIdAtom,
  currentSchemaNameAtom,
  currentSyncStateAtom,
  proposalErrorAtom,
  proposalStatusAtom,
  proposalStreamAtom,
  schemaReadOnlyAtom,
} from "./designerAtoms";
import type { AiReply, RelationEdge, SyncState, TableNode } from "../domain/schemaModel";

/** What the designer shows as the open schema. */
export interface OpenSchema {
  id: number | null;
  name: string;
  readOnly: boolean;
  syncState: SyncState;
  nodes: readonly TableNode[];
  edges: readonly RelationEdge[];
}

/** No schema open: what creation starts from and deletion of the open schema returns to. */
export const NO_OPEN_SCHEMA: OpenSchema = {
  id: null,
  name: "",
  readOnly: false,
  syncState: "local",
  nodes: [],
  edges: [],
};

/** Writes the open schema's cells together, so no screen sees half of a switch. */
export function showOpenSchema(store: AppStore, open: OpenSchema): void {
  store.set(canvasNodesAtom, open.nodes);
  store.set(canvasEdgesAtom, open.edges);
  store.set(currentSchemaNameAtom, open.name);
  store.set(currentSchemaIdAtom, open.id);
  store.set(schemaReadOnlyAtom, open.readOnly);
  store.set(currentSyncStateAtom, open.syncState);
}

/**
 * Starts the assistant's conversation afresh with `history` (the open schema's stored
 * replies, or none): no explanation streaming, no request running, no error shown.
 */
export function resetAssistant(store: AppStore, history: readonly AiReply[] = []): void {
  store.set(aiRepliesAtom, history);
  store.set(proposalStreamAtom, "");
  store.set(proposalStatusAtom, "idle");
  store.set(proposalErrorAtom, null);
}
