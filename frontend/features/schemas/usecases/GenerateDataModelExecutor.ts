import type { DataLoaderApi } from "../api/DataLoaderApi";
import { syncStateOf } from "../domain/fingerprints";
import { GENERATED_STATUS } from "../domain/schemaModel";
import type { NodeSchemaRepository } from "../localDb/NodeSchemaRepository";
import type { RefreshCloudSchemasExecutor } from "./RefreshCloudSchemasExecutor";
import { ALREADY_GENERATED, NOT_IN_CLOUD, SCHEMA_MISSING } from "./schemaErrors";
import type { SyncSchemaExecutor } from "./SyncSchemaExecutor";

/**
 * Asks the backend to turn a schema into the tenant's data model, saving it to the cloud
 * first when the cloud copy is missing or behind. The client only records the status.
 */
export class GenerateDataModelExecutor {
  constructor(
    readonly nodesBucket: Pick<NodeSchemaRepository, "getSchema" | "saveSchema">,
    readonly http: Pick<DataLoaderApi, "generateDataModel">,
    readonly syncSchema: Pick<SyncSchemaExecutor, "execute">,
    readonly refreshCloudSchemas: Pick<RefreshCloudSchemasExecutor, "execute">,
  ) {}

  async execute(id: number): Promise<void> {
    const record = await this.nodesBucket.getSchema(id);
    if (record === undefined) {
      throw new Error(SCHEMA_MISSING);
    }
    if (record.cloudStatus === GENERATED_STATUS) {
      throw new Error(ALREADY_GENERATED);
    }
    if (record.cloudId === undefined || syncStateOf(record) !== "synced") {
      await this.syncSchema.execute(id);
    }
    const synced = await this.nodesBucket.getSchema(id);
    if (synced?.cloudId === undefined) {
      throw new Error(NOT_IN_CLOUD);
    }
    const generated = await this.http.generateDataModel(synced.cloudId);
    await this.nodesBucket.saveSchema({ ...synced, cloudStatus: generated.status });
    await this.refreshCloudSchemas.execute();
  }
}
