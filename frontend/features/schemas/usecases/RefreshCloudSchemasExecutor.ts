import type { AppStore } from "../../../core/state";
import type { DataLoaderApi } from "../api/DataLoaderApi";
import { cloudOnlySchemasAtom, localSchemasAtom } from "../state/designerAtoms";
import { isUsableLayout, layoutFingerprint } from "../domain/fingerprints";
import type { CloudSchema, NodeSchema } from "../domain/schemaModel";
import type { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";

// Ids are compared as text: a backend may send numbers where the records hold text.
const idKey = (id: unknown) => String(id);

/** The record linked to `match`: only the four cloud fields change; fingerprints kept if set. */
function linked(record: NodeSchema, match: CloudSchema): NodeSchema {
  const updated: NodeSchema = { ...record, cloudId: match.id, cloudStatus: match.status };
  // The definition as the backend sent it; undefined when it sent none.
  const definition: string | undefined =
    record.syncedDefinition ?? JSON.stringify(match.definition);
  if (definition !== undefined) {
    updated.syncedDefinition = definition;
  }
  if (record.syncedLayout === undefined && isUsableLayout(match.layout)) {
    updated.syncedLayout = layoutFingerprint(match.layout);
  }
  return updated;
}

function changed(before: NodeSchema, after: NodeSchema): boolean {
  return (
    before.cloudId !== after.cloudId ||
    before.cloudStatus !== after.cloudStatus ||
    before.syncedDefinition !== after.syncedDefinition ||
    before.syncedLayout !== after.syncedLayout
  );
}

/**
 * Merges the backend's schema list into the local one: each local schema is linked to its
 * cloud copy (by cloud id, else by exact name; each cloud schema to one record at most),
 * and cloud schemas left over are listed as cloud-only. Without the backend's list the
 * local schemas are still shown and the cloud-only list keeps what it had.
 */
export class RefreshCloudSchemasExecutor {
  constructor(
    readonly nodesBucket: Pick<NodeSchemaRepository, "getAllSchemas" | "saveSchema">,
    readonly http: Pick<DataLoaderApi, "listSchemas">,
    private readonly store: AppStore,
  ) {}

  async execute(): Promise<NodeSchema[]> {
    const records = await this.nodesBucket.getAllSchemas();
    let cloud: CloudSchema[];
    try {
      cloud = await this.http.listSchemas();
    } catch {
      this.store.set(localSchemasAtom, records);
      return records;
    }

    const byId = new Map<string, CloudSchema>();
    const byName = new Map<string, CloudSchema>();
    for (const schema of cloud) {
      byId.set(idKey(schema.id), schema);
      byName.set(schema.name, schema);
    }

    const claimed = new Set<string>();
    const merged: NodeSchema[] = [];
    for (const record of records) {
      const match =
        (record.cloudId === undefined ? undefined : byId.get(idKey(record.cloudId))) ??
        byName.get(record.name);
      if (match === undefined || claimed.has(idKey(match.id))) {
        merged.push(record);
        continue;
      }
      claimed.add(idKey(match.id));
      const updated = linked(record, match);
      if (changed(record, updated)) {
        await this.nodesBucket.saveSchema(updated);
      }
      merged.push(updated);
    }

    this.store.set(localSchemasAtom, merged);
    this.store.set(
      cloudOnlySchemasAtom,
      cloud.filter((schema) => !claimed.has(idKey(schema.id))),
    );
    return merged;
  }
}
