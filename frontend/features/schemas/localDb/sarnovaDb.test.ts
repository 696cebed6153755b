import { Dexie } from "dexie";
import { afterEach, describe, expect, it } from "vitest";
import { freshDbName, memoryIndexedDb } from "../testing/memoryDb";
import { SarnovaDb } from "./sarnovaDb";

const opened: Dexie[] = [];

function track<T extends Dexie>(db: T): T {
  opened.push(db);
  return db;
}

afterEach(() => {
  for (const db of opened.splice(0)) {
    db.close();
  }
});

/** A database as an older release declared it, holding two schema rows. */
async function olderProfile(name: string, version: 1 | 2): Promise<void> {
  const old = new Dexie(name, memoryIndexedDb);
  old.version(1).stores({ nodeSchemas: "++id, name" });
  if (version === 2) {
    old.version(2).stores({ nodeSchemas: "++id, name, cloudId" });
  }
  await old.table("nodeSchemas").bulkAdd([
    { name: "Ventas", nodes: [], edges: [], cloudId: "c-1", aiReplies: [] },
    { name: "Compras", nodes: [], edges: [], aiReplies: [{ userReply: "hola", timestamp: 5 }] },
  ]);
  old.close();
}

describe("SarnovaDb", () => {
  it.each([1, 2] as const)(
    "opens a profile written under version %i at version 3 and keeps its rows",
    async (version) => {
      const name = freshDbName();
      await olderProfile(name, version);

      const db = track(new SarnovaDb(name, memoryIndexedDb));
      await db.open();

      expect(db.verno).toBe(3);
      expect(db.backendDB().version).toBe(30);
      const rows = await db.nodeSchemas.toArray();
      expect(rows.map((row) => [row.id, row.name])).toEqual([
        [1, "Ventas"],
        [2, "Compras"],
      ]);
      expect(rows[1]?.aiReplies).toEqual([{ userReply: "hola", timestamp: 5 }]);
      // The index added later covers the rows written before it existed.
      const linked = await db.nodeSchemas.where("cloudId").equals("c-1").toArray();
      expect(linked.map((row) => row.name)).toEqual(["Ventas"]);
      // New rows continue the old key sequence.
      await expect(
        db.nodeSchemas.add({ name: "Nueva", nodes: [], edges: [], aiReplies: [] }),
      ).resolves.toBe(3);
    },
  );

  it("creates the native stores and indexes of the current version", async () => {
    const db = track(new SarnovaDb(freshDbName(), memoryIndexedDb));
    await db.open();
    const native = db.backendDB();
    const describeStore = (name: string) => {
      const store = native.transaction(name, "readonly").objectStore(name);
      const indexes = Array.from(store.indexNames, (index) => {
        const found = store.index(index);
        return `${found.unique ? "&" : ""}${String(found.keyPath)}`;
      });
      return [`${store.autoIncrement ? "++" : ""}${String(store.keyPath)}`, ...indexes.sort()];
    };
    expect(Array.from(native.objectStoreNames).sort()).toEqual(["excelTemplates", "nodeSchemas"]);
    expect(describeStore("nodeSchemas")).toEqual(["++id", "cloudId", "name"]);
    expect(describeStore("excelTemplates")).toEqual([
      "++id",
      "&templateId",
      "cloudSchemaId",
      "createdAt",
      "schemaId",
      "status",
    ]);
  });
});
