import type { AppStore } from "../../../core/state";
import {
  aiRepliesAtom,
  canvasEdgesAtom,
  canvasNodesAtom,
  currentSchemaIdAtom,
  currentSchemaNameAtom,
  currentSyncStateAtom,
  schemaReadOnlyAtom,
} from "../state/designerAtoms";
import { syncStateOf } from "../domain/fingerprints";
import type { NodeSchema } from "../domain/schemaModel";
import type { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";

const CLOUD_FIELDS = ["cloudId", "cloudStatus", "syncedDefinition", "syncedLayout"] as const;

/** The cloud fields the record has; none when the record vanished (it comes back unlinked). */
function cloudFieldsOf(record: NodeSchema | undefined): Partial<NodeSchema> {
  const fields: Partial<NodeSchema> = {};
  for (const key of CLOUD_FIELDS) {
    const value = record?.[key];
    if (value !== undefined) {
      fields[key] = value;
    }
  }
  return fields;
}

/**
 * Stores the open schema as the designer shows it. The cloud fields are taken from the
 * stored record, which only the cloud use cases change, so an autosave never loses a link.
 */
export class SaveCurrentSchemaExecutor {
  constructor(
    readonly nodesBucket: Pick<NodeSchemaRepository, "getSchema" | "saveSchema">,
    private readonly store: AppStore,
  ) {}

  async execute(): Promise<void> {
    const id = this.store.get(currentSchemaIdAtom);
    if (id === null || this.store.get(schemaReadOnlyAtom)) {
      return;
    }
    const stored = await this.nodesBucket.getSchema(id);
    const record: NodeSchema = {
      id,
      name: this.store.get(currentSchemaNameAtom),
      nodes: [...this.store.get(canvasNodesAtom)],
      edges: [...this.store.get(canvasEdgesAtom)],
      aiReplies: [...this.store.get(aiRepliesAtom)],
      ...cloudFieldsOf(stored),
    };
    await this.nodesBucket.saveSchema(record);
    this.store.set(currentSyncStateAtom, syncStateOf(record));
  }
}
