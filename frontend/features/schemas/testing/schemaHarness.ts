import { createStore } from "jotai";
import { onTestFinished } from "vitest";
import { recordingNotices } from "../../../core/testing/recordingNotices";
import type { NodeSchema } from "../domain/schemaModel";
import { createSchemaExecutors } from "../usecases/schemaExecutors";
import { fakeCloud } from "./fakeCloud";
import { memorySarnovaDb } from "./memoryDb";
import { schemaRecord } from "./records";

/**
 * The schema use cases as the registry builds them, over the real database code on a fresh
 * in-memory database, a fresh store and the fake cloud. The database closes with the test.
 */
export function schemaHarness() {
  const cloud = fakeCloud();
  const database = memorySarnovaDb();
  onTestFinished(() => database.close());
  const store = createStore();
  const { notices, shown } = recordingNotices();
  const executors = createSchemaExecutors({ client: cloud.client, store, notices, database });
  /** Stores a record as it would have been left by earlier use, answering its id. */
  const seed = (record: Partial<NodeSchema> & { name: string }) =>
    executors.nodesBucket.saveSchema(schemaRecord(record.name, record));
  const stored = (id: number) => executors.nodesBucket.getSchema(id);
  return { cloud, database, store, shown, executors, seed, stored };
}
