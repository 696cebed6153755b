import type { Dexie, Table } from "dexie";
import type { NodeSchema } from "../domain/schemaModel";
import { persisting } from "./persistenceFailure";

/** The local schema records. Every failure is a `LocalPersistenceError`. */
export class NodeSchemaRepository {
  /** `db` is the "SarnovaDb" declaration (see `SarnovaDb`); the table is looked up by name. */
  constructor(private readonly db: Dexie) {}

  // Looked up inside each operation, so a missing table fails as a persistence error too.
  private get table(): Table<NodeSchema, number> {
    return this.db.table<NodeSchema, number>("nodeSchemas");
  }

  /** Inserts, or replaces the record with the same `id`; a record without `id` gets a new one. */
  saveSchema(record: NodeSchema): Promise<number> {
    // A copy: Dexie writes the new key into the object it is given, and callers keep
    // their records immutable (they may sit in the state store).
    return persisting("The schema could not be saved locally", () => this.table.put({ ...record }));
  }

  getSchema(id: number): Promise<NodeSchema | undefined> {
    return persisting("The schema could not be loaded", () => this.table.get(id));
  }

  /** The first record whose name equals `name` exactly (case-sensitive). */
  getSchemaByName(name: string): Promise<NodeSchema | undefined> {
    return persisting("The schema could not be found by name", () =>
      this.table.where("name").equals(name).first(),
    );
  }

  /** Every record, in key order. */
  getAllSchemas(): Promise<NodeSchema[]> {
    return persisting("The local schemas could not be loaded", () => this.table.toArray());
  }

  /** Deleting an absent key is not an error. */
  deleteSchema(id: number): Promise<void> {
    return persisting("The schema could not be deleted", () => this.table.delete(id));
  }
}
