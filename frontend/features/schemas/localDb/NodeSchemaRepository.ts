import type { Table } from "dexie";
import { resolveDatabase, type DatabaseSource } from "../../../core/registry";
import type { NodeSchema } from "../domain/schemaModel";
import { persisting } from "./persistenceFailure";

/** The local schema records. Every failure is a `LocalPersistenceError`. */
export class NodeSchemaRepository {
  /**
   * `db` is the "SarnovaDb" declaration (see `SarnovaDb`), or its loader; the table is
   * looked up by name.
   */
  constructor(private readonly db: DatabaseSource) {}

  // Looked up inside each operation, so a missing table (or a database that does not
  // load) fails as a persistence error too.
  private async table(): Promise<Table<NodeSchema, number>> {
    return (await resolveDatabase(this.db)).table<NodeSchema, number>("nodeSchemas");
  }

  /** Inserts, or replaces the record with the same `id`; a record without `id` gets a new one. */
  saveSchema(record: NodeSchema): Promise<number> {
    // A copy: Dexie writes the new key into the object it is given, and callers keep
    // their records immutable (they may sit in the state store).
    return persisting("The schema could not be saved locally", async () =>
      (await this.table()).put({ ...record }),
    );
  }

  getSchema(id: number): Promise<NodeSchema | undefined> {
    return persisting("The schema could not be loaded", async () => (await this.table()).get(id));
  }

  /** The first record whose name equals `name` exactly (case-sensitive). */
  getSchemaByName(name: string): Promise<NodeSchema | undefined> {
    return persisting("The schema could not be found by name", async () =>
      (await this.table()).where("name").equals(name).first(),
    );
  }

  /** Every record, in key order. */
  getAllSchemas(): Promise<NodeSchema[]> {
    return persisting("The local schemas could not be loaded", async () =>
      (await this.table()).toArray(),
    );
  }

  /** Deleting an absent key is not an error. */
  deleteSchema(id: number): Promise<void> {
    return persisting("The schema could not be deleted", async () =>
      (await this.table()).delete(id),
    );
  }
}
