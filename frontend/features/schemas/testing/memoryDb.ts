import { IDBKeyRange, indexedDB } from "fake-indexeddb";
import type { DexieOptions } from "dexie";
import { SarnovaDb } from "../localDb/sarnovaDb";

/** Dexie over an in-memory IndexedDB shared by every test of the run. */
export const memoryIndexedDb: DexieOptions = { indexedDB, IDBKeyRange };

let counter = 0;

/** A fresh, empty database name, so tests never see each other's rows. */
export function freshDbName(): string {
  counter += 1;
  return `SarnovaDb-test-${counter}-${Math.random().toString(36).slice(2)}`;
}

/** The real database code over a new in-memory database. */
export function memorySarnovaDb(): SarnovaDb {
  return new SarnovaDb(freshDbName(), memoryIndexedDb);
}
