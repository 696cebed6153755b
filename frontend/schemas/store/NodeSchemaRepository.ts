import type { NodeSchema } from "../domain/schemaModel";
import { persisting } from "./persistenceFailure";
import type { SarnovaDb } from "./sarnovaDb";

/** The local schema records. Every failure is a `LocalPersistenceError`. */
export class NodeSchemaRepository {
  private readonly db: SarnovaDb;

  constructor(db: SarnovaDb) {
    this.db = db;
  }

  /** Inserts, or replaces the record with the same `id`; a record without `id` gets a new one. */
  saveSchema(record: NodeSchema): Promise<number> {
    // A copy: Dexie writes the new key into the object it is given, and callers keep
    // their records immutable (they may sit in the state store).
    return persisting("The schema could not be saved locally", () =>
      this.db.nodeSchemas.put({ ...record }),
    );
  }

  getSchema(id: number): Promise<NodeSchema | undefined> {
    return persisting("The schema could not be loaded", () => this.db.nodeSchemas.get(id));
  }

  /** The first record whose name equals `name` exactly (case-sensitive). */
  getSchemaByName(name: string): Promise<NodeSchema | undefined> {
    return persisting("The schema could not be found by name", () =>
      this.db.nodeSchemas.where("name").equals(name).first(),
    );
  }

  /** Every record, in key order. */
  getAllSchemas(): Promise<NodeSchema[]> {
    return persisting("The local schemas could not be loaded", () => this.db.nodeSchemas.toArray());
  }

  /** Deleting an absent key is not an error. */
  deleteSchema(id: number): Promise<void> {
    return persisting("The schema could not be deleted", () => this.db.nodeSchemas.delete(id));
  }
}
