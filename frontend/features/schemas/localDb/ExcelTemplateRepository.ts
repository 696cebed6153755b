import type { Table } from "dexie";
import { resolveDatabase, type DatabaseSource } from "../../../core/registry";
import type { ExcelTemplateRecord } from "../domain/schemaModel";
import { persisting } from "./persistenceFailure";

/** The local records of template requests. Every failure is a `LocalPersistenceError`. */
export class ExcelTemplateRepository {
  /**
   * `db` is the "SarnovaDb" declaration (see `SarnovaDb`), or its loader; the table is
   * looked up by name.
   */
  constructor(private readonly db: DatabaseSource) {}

  // Looked up inside each operation, so a missing table (or a database that does not
  // load) fails as a persistence error too.
  private async table(): Promise<Table<ExcelTemplateRecord, number>> {
    return (await resolveDatabase(this.db)).table<ExcelTemplateRecord, number>("excelTemplates");
  }

  /** Inserts, or replaces the record with the same `id`. */
  save(record: ExcelTemplateRecord): Promise<number> {
    // A copy, so Dexie's write of the new key does not reach the caller's object.
    return persisting("The Excel template could not be saved locally", async () =>
      (await this.table()).put({ ...record }),
    );
  }

  getByTemplateId(templateId: string): Promise<ExcelTemplateRecord | undefined> {
    return persisting("The Excel template could not be loaded", async () =>
      (await this.table()).where("templateId").equals(templateId).first(),
    );
  }

  listByStatus(status: string): Promise<ExcelTemplateRecord[]> {
    return persisting("The Excel templates could not be loaded", async () =>
      (await this.table()).where("status").equals(status).toArray(),
    );
  }
}
