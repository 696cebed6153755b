import { Dexie, type DexieOptions, type Table } from "dexie";
import type { ExcelTemplateRecord, NodeSchema } from "../domain/schemaModel";

/** The database's name in the web view's IndexedDB; installed profiles hold data under it. */
export const SARNOVA_DB_NAME = "SarnovaDb";

/**
 * The local database of schema drafts and template requests. Its declaration history is
 * part of the stored data: a profile created under an older version is upgraded in place
 * when opened, so no declared version may be changed or removed, only new ones appended.
 * Dexie records declared version n as native version 10·n. No upgrade function runs:
 * indexes added by a later version are built over the existing rows.
 *
 * Dexie opens the connection on the first query and keeps it open, so building the
 * database costs nothing until a repository is used.
 */
export class SarnovaDb extends Dexie {
  declare nodeSchemas: Table<NodeSchema, number>;
  declare excelTemplates: Table<ExcelTemplateRecord, number>;

  /** Tests pass another name and an in-memory IndexedDB through `options`. */
  constructor(name: string = SARNOVA_DB_NAME, options?: DexieOptions) {
    super(name, options);
    this.version(1).stores({ nodeSchemas: "++id, name" });
    this.version(2).stores({ nodeSchemas: "++id, name, cloudId" });
    this.version(3).stores({
      nodeSchemas: "++id, name, cloudId",
      excelTemplates: "++id, &templateId, schemaId, cloudSchemaId, status, createdAt",
    });
  }
}
