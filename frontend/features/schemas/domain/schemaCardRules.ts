import { syncStateOf } from "./fingerprints";
import {
  GENERATED_STATUS,
  type CloudSchema,
  type NodeSchema,
  type SyncState,
  type TableNode,
} from "./schemaModel";

/** Which of the four states a local schema's badge shows; the card picks its icon by it. */
export type CardState = "generated" | "synced" | "pending" | "local";

const STATE_LABELS: Record<CardState, string> = {
  generated: "Modelo generado",
  synced: "Guardado en la nube",
  pending: "No sincronizado",
  local: "Guardado local",
};

/** What a local schema's card shows and allows, read from the stored record. */
export interface LocalCardModel {
  state: CardState;
  stateLabel: string;
  /** A generated schema is frozen: no save, no second generation. */
  readOnly: boolean;
  editableLabel: "No modificable" | "Modificable";
  saveLabel: "Guardar en la nube" | "Sincronizar";
  /** Generation works from the cloud copy, so it waits until that copy matches. */
  canGenerate: boolean;
  /** Why neither saving to the cloud nor generating can be done yet, or null. */
  blockedReason: string | null;
  deleteHint: string;
}

/** The first table name (trimmed, any case) that two tables share, as the first one has it. */
export function duplicateTableName(nodes: readonly TableNode[]): string | null {
  const seen = new Map<string, string>();
  for (const node of nodes) {
    const name = typeof node.data.headerTable === "string" ? node.data.headerTable.trim() : "";
    const key = name.toLowerCase();
    const first = seen.get(key);
    if (first !== undefined) {
      return first;
    }
    seen.set(key, name);
  }
  return null;
}

/** The card's and the cloud save's words for a schema whose tables share a name. */
export function duplicateTableText(name: string): string {
  return `Hay dos tablas llamadas "${name}": cambia el nombre de una para guardar en la nube o generar el modelo`;
}

export function localCardModel(schema: NodeSchema): LocalCardModel {
  const sync = syncStateOf(schema);
  const readOnly = schema.cloudStatus === GENERATED_STATUS;
  const state: CardState = readOnly ? "generated" : sync;
  const duplicate = readOnly ? null : duplicateTableName(schema.nodes);
  return {
    state,
    stateLabel: STATE_LABELS[state],
    readOnly,
    editableLabel: readOnly ? "No modificable" : "Modificable",
    saveLabel: sync === "local" ? "Guardar en la nube" : "Sincronizar",
    canGenerate: sync === "synced" && duplicate === null,
    blockedReason: duplicate === null ? null : duplicateTableText(duplicate),
    deleteHint:
      schema.cloudId !== undefined && schema.cloudId !== ""
        ? "Borrar la copia local (se conserva en la nube)"
        : "Borrar",
  };
}

/** The toast after a cloud save: a first save reads differently from a later sync. */
export function savedNoticeTitle(before: SyncState): string {
  return before === "local" ? "Schema guardado en la nube" : "Schema sincronizado";
}

/** "1 tabla", "3 tablas"; a definition the backend sent without a table list counts none. */
export function tableCountText(schema: CloudSchema): string {
  const tables: unknown = (schema.definition as { tables?: unknown } | undefined)?.tables;
  const count = Array.isArray(tables) ? tables.length : 0;
  return `${count} ${count === 1 ? "tabla" : "tablas"}`;
}

export function isGeneratedCloudSchema(schema: CloudSchema): boolean {
  return schema.status === GENERATED_STATUS;
}

/** What the list shows for a failure: the error's own message, or the action's fixed text. */
export function failureText(failure: unknown, fallback: string): string {
  if (typeof failure === "object" && failure !== null && "message" in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === "string" && message !== "") return message;
  }
  return fallback;
}
