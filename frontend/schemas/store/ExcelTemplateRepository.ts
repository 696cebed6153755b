import type { ExcelTemplateRecord } from "../domain/schemaModel";
import { persisting } from "./persistenceFailure";
import type { SarnovaDb } from "./sarnovaDb";

/** The local records of template requests. Every failure is a `LocalPersistenceError`. */
export class ExcelTemplateRepository {
  private readonly db: SarnovaDb;

  constructor(db: SarnovaDb) {
    this.db = db;
  }

  /** Inserts, or replaces the record with the same `id`. */
  save(record: ExcelTemplateRecord): Promise<number> {
    // A copy, so Dexie's write of the new key does not reach the caller's object.
    return persisting("The Excel template could not be saved locally", () =>
      this.db.excelTemplates.put({ ...record }),
    );
  }

  getByTemplateId(templateId: string): Promise<ExcelTemplateRecord | undefined> {
    return persisting("The Excel template could not be loaded", () =>
      this.db.excelTemplates.where("templateId").equals(templateId).first(),
    );
  }

  listByStatus(status: string): Promise<ExcelTemplateRecord[]> {
    return persisting("The Excel templates could not be loaded", () =>
      this.db.excelTemplates.where("status").equals(status).toArray(),
    );
  }
}
