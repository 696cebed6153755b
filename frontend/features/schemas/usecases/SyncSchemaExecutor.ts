import type { DataLoaderApi } from "../api/DataLoaderApi";
import { canvasToDefinition } from "../domain/canvasToDefinition";
import { layoutFingerprint, layoutOf } from "../domain/fingerprints";
import { GENERATED_STATUS } from "../domain/schemaModel";
import { duplicateTableName, duplicateTableText } from "../domain/schemaCardRules";
import type { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";
import type { RefreshCloudSchemasExecutor } from "./RefreshCloudSchemasExecutor";
import { SCHEMA_MISSING, SYNC_NO_TABLES, SYNC_READ_ONLY } from "./schemaErrors";

/**
 * Saves a stored schema to the cloud (first save or update) and records what was sent, so
 * its sync state can later tell whether the canvas still matches. Callers that edit the
 * canvas store it first: this sends the stored record.
 */
export class SyncSchemaExecutor {
  constructor(
    readonly nodesBucket: Pick<NodeSchemaRepository, "getSchema" | "saveSchema">,
    readonly http: Pick<DataLoaderApi, "saveSchema" | "updateSchema">,
    readonly refreshCloudSchemas: Pick<RefreshCloudSchemasExecutor, "execute">,
  ) {}

  async execute(id: number): Promise<void> {
    const record = await this.nodesBucket.getSchema(id);
    if (record === undefined) {
      throw new Error(SCHEMA_MISSING);
    }
    if (record.cloudStatus === GENERATED_STATUS) {
      throw new Error(SYNC_READ_ONLY);
    }
    const duplicate = duplicateTableName(record.nodes);
    if (duplicate !== null) {
      throw new Error(duplicateTableText(duplicate));
    }
    const definition = canvasToDefinition(record.nodes, record.edges);
    if (definition.tables.length === 0) {
      throw new Error(SYNC_NO_TABLES);
    }
    const body = { name: record.name, definition, layout: layoutOf(record.nodes, record.edges) };
    // Nothing is stored before the answer: a failed save leaves the record as it was.
    const saved =
      record.cloudId === undefined
        ? await this.http.saveSchema(body)
        : await this.http.updateSchema(record.cloudId, body);
    await this.nodesBucket.saveSchema({
      ...record,
      cloudId: saved.id,
      cloudStatus: saved.status,
      syncedDefinition: JSON.stringify(definition),
      syncedLayout: layoutFingerprint(record.nodes, record.edges),
    });
    await this.refreshCloudSchemas.execute();
  }
}
