import type { TemplateFileSystem } from "../../../../core/host";
import type {
  ExcelTemplateRecord,
  NodeSchema,
  TemplateRequestResponse,
  TemplateStatus,
} from "../../domain/schemaModel";

// What the template use cases need of the rest of the schema feature, as narrow shapes:
// the repositories, the backend calls and the schema use cases they run. The real
// classes fit them; tests pass fakes where a real one would need a server.

export interface TemplateRecords {
  /** Inserts, or replaces the record with the same `id`; answers the `id`. */
  save(record: ExcelTemplateRecord): Promise<number>;
  getByTemplateId(templateId: string): Promise<ExcelTemplateRecord | undefined>;
  listByStatus(status: string): Promise<ExcelTemplateRecord[]>;
}

export interface SchemaRecords {
  getSchema(id: number): Promise<NodeSchema | undefined>;
}

export interface TemplateApi {
  requestTemplate(cloudId: string): Promise<TemplateRequestResponse>;
  getTemplate(templateId: string): Promise<TemplateStatus>;
}

export type TemplateDownloads = Pick<TemplateFileSystem, "isAvailable" | "downloadFile">;

/** Stores the open schema's latest edits. */
export interface SaveCurrentSchema {
  execute(): Promise<unknown>;
}

/** Saves a local schema to the cloud; its failures are the caller's. */
export interface SyncSchema {
  execute(localId: number): Promise<unknown>;
}

/** The job is still running: nothing to complete yet. */
export function isRunningStatus(status: string): boolean {
  return status === "PROCESSING" || status === "PENDING";
}

/**
 * A status read for `templateId`. The answer of a read by id is about that template even
 * if the backend leaves its own `id` out, and the completion finds the record by it.
 */
export function statusOf(templateId: string, status: TemplateStatus): TemplateStatus {
  return status.id ? status : { ...status, id: templateId };
}
