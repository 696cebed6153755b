import type { Dexie, Table } from "dexie";
import type { ExcelTemplateRecord } from "../domain/schemaModel";
import { persisting } from "./persistenceFailure";

/** The local records of template requests. Every failure is a `LocalPersistenceError`. */
export class ExcelTemplateRepository {
  /** `db` is the "SarnovaDb" declaration (see `SarnovaDb`); the table is looked up by name. */
  constructor(private readonly db: Dexie) {}

  // Looked up inside each operation, so a missing table fails as a persistence error too.
  private get table(): Table<ExcelTemplateRecord, number> {
    return this.db.table<ExcelTemplateRecord, number>("excelTemplates");
  }

  /** Inserts, or replaces the record with the same `id`. */
  save(record: ExcelTemplateRecord): Promise<number> {
    // A copy, so Dexie's write of the new key does not reach the caller's object.
    return persisting("The Excel template could not be saved locally", () =>
      this.table.put({ ...record }),
    );
  }

  getByTemplateId(templateId: string): Promise<ExcelTemplateRecord | undefined> {
    return persisting("The Excel template could not be loaded", () =>
      this.table.where("templateId").equals(templateId).first(),
    );
  }

  listByStatus(status: string): Promise<ExcelTemplateRecord[]> {
    return persisting("The Excel templates could not be loaded", () =>
      this.table.where("status").equals(status).toArray(),
    );
  }
}
