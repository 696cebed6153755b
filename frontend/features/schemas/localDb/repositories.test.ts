import { afterEach, describe, expect, it, vi } from "vitest";
import { LocalPersistenceError } from "../../../core/errors";
import type { ExcelTemplateRecord } from "../domain/schemaModel";
import { memorySarnovaDb } from "../testing/memoryDb";
import { schemaRecord, templateRecord } from "../testing/records";
import { ExcelTemplateRepository } from "./ExcelTemplateRepository";
import { NodeSchemaRepository } from "./NodeSchemaRepository";
import type { SarnovaDb } from "./sarnovaDb";

const opened: SarnovaDb[] = [];

function setUp() {
  const db = memorySarnovaDb();
  opened.push(db);
  return { db, schemas: new NodeSchemaRepository(db), templates: new ExcelTemplateRepository(db) };
}

afterEach(() => {
  for (const db of opened.splice(0)) {
    db.close();
  }
});

const schema = schemaRecord;
const template = (templateId: string, status: ExcelTemplateRecord["status"]) =>
  templateRecord(templateId, { status });

describe("NodeSchemaRepository", () => {
  it("gives new records a key, replaces by key and lists in key order", async () => {
    const { schemas } = setUp();
    const draft = schema("Ventas");
    const first = await schemas.saveSchema(draft);
    const second = await schemas.saveSchema(schema("Compras"));
    expect(draft).not.toHaveProperty("id");
    expect(second).toBeGreaterThan(first);

    await expect(
      schemas.saveSchema(schema("Ventas 2024", { id: first, cloudId: "c-9" })),
    ).resolves.toBe(first);

    const all = await schemas.getAllSchemas();
    expect(all.map((row) => [row.id, row.name, row.cloudId])).toEqual([
      [first, "Ventas 2024", "c-9"],
      [second, "Compras", undefined],
    ]);
    await expect(schemas.getSchema(second)).resolves.toMatchObject({ name: "Compras" });
    await expect(schemas.getSchema(999)).resolves.toBeUndefined();
  });

  it.each([
    ["Ventas", "Ventas"],
    ["ventas", "ventas"],
    ["VENTAS", undefined],
    ["Ventas ", undefined],
  ])("looks %j up by exact name", async (wanted, found) => {
    const { schemas } = setUp();
    await schemas.saveSchema(schema("Ventas"));
    await schemas.saveSchema(schema("ventas"));
    const record = await schemas.getSchemaByName(wanted);
    expect(record?.name).toBe(found);
  });

  it("deletes by key and accepts an absent key", async () => {
    const { schemas } = setUp();
    const id = await schemas.saveSchema(schema("Ventas"));
    await schemas.deleteSchema(id);
    await schemas.deleteSchema(id);
    await expect(schemas.getAllSchemas()).resolves.toEqual([]);
  });
});

describe("ExcelTemplateRepository", () => {
  it("finds records by template id and by status", async () => {
    const { templates } = setUp();
    const id = await templates.save(template("t-1", "processing"));
    await templates.save(template("t-2", "processing"));
    await templates.save(template("t-3", "failed"));
    await templates.save({ ...template("t-2", "downloaded"), id: id + 1 });

    await expect(templates.getByTemplateId("t-1")).resolves.toMatchObject({ id });
    await expect(templates.getByTemplateId("t-9")).resolves.toBeUndefined();
    const processing = await templates.listByStatus("processing");
    expect(processing.map((row) => row.templateId)).toEqual(["t-1"]);
    const downloaded = await templates.listByStatus("downloaded");
    expect(downloaded.map((row) => row.templateId)).toEqual(["t-2"]);
  });

  it("refuses a second record with the same template id, with the database's message", async () => {
    const { templates } = setUp();
    await templates.save(template("t-1", "processing"));
    const failure = templates.save(template("t-1", "failed"));
    await expect(failure).rejects.toBeInstanceOf(LocalPersistenceError);
    await expect(failure).rejects.toMatchObject({ message: expect.stringMatching(/\S/) });
    await expect(failure).rejects.not.toMatchObject({
      message: "The Excel template could not be saved locally",
    });
  });
});

describe("repository failures", () => {
  type Repos = ReturnType<typeof setUp>;
  // Each row breaks the table call the operation relies on with a value that carries no
  // message, so the operation's own fallback text must appear.
  it.each([
    ["saveSchema", "nodeSchemas", "put", "The schema could not be saved locally"],
    ["getSchema", "nodeSchemas", "get", "The schema could not be loaded"],
    ["getSchemaByName", "nodeSchemas", "where", "The schema could not be found by name"],
    ["getAllSchemas", "nodeSchemas", "toArray", "The local schemas could not be loaded"],
    ["deleteSchema", "nodeSchemas", "delete", "The schema could not be deleted"],
    ["save", "excelTemplates", "put", "The Excel template could not be saved locally"],
    ["getByTemplateId", "excelTemplates", "where", "The Excel template could not be loaded"],
    ["listByStatus", "excelTemplates", "where", "The Excel templates could not be loaded"],
  ] as const)("%s falls back to its own text", async (operation, table, method, fallback) => {
    const repos = setUp();
    vi.spyOn(repos.db.table(table), method).mockImplementation(() => {
      throw "broken";
    });
    const call: Record<string, (repos: Repos) => Promise<unknown>> = {
      saveSchema: (r) => r.schemas.saveSchema(schema("Ventas")),
      getSchema: (r) => r.schemas.getSchema(1),
      getSchemaByName: (r) => r.schemas.getSchemaByName("Ventas"),
      getAllSchemas: (r) => r.schemas.getAllSchemas(),
      deleteSchema: (r) => r.schemas.deleteSchema(1),
      save: (r) => r.templates.save(template("t-1", "processing")),
      getByTemplateId: (r) => r.templates.getByTemplateId("t-1"),
      listByStatus: (r) => r.templates.listByStatus("failed"),
    };
    const failure = call[operation]!(repos);
    await expect(failure).rejects.toBeInstanceOf(LocalPersistenceError);
    await expect(failure).rejects.toMatchObject({ message: fallback });
  });

  it("passes the database's own message on", async () => {
    const { db, schemas } = setUp();
    db.close();
    const failure = schemas.getAllSchemas();
    await expect(failure).rejects.toBeInstanceOf(LocalPersistenceError);
    await expect(failure).rejects.toMatchObject({ message: expect.stringMatching(/closed/i) });
  });
});

describe("repositories over a database loaded on first use", () => {
  it("load it only when first read, and keep its rows", async () => {
    const db = memorySarnovaDb();
    opened.push(db);
    const load = vi.fn(async () => db);
    const schemas = new NodeSchemaRepository(load);
    const templates = new ExcelTemplateRepository(load);
    expect(load).not.toHaveBeenCalled();

    const id = await schemas.saveSchema(schema("Ventas"));
    await templates.save(template("t-1", "processing"));
    expect((await schemas.getSchema(id))?.name).toBe("Ventas");
    expect(await templates.listByStatus("processing")).toHaveLength(1);
    expect(await db.table("nodeSchemas").count()).toBe(1);
    expect(load).toHaveBeenCalled();
  });

  it("a database that does not load fails each operation as a persistence error", async () => {
    const schemas = new NodeSchemaRepository(() => Promise.reject(new Error("chunk failed")));
    const failure = await schemas.getAllSchemas().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(LocalPersistenceError);
    expect((failure as Error).message).toBe("chunk failed");
  });
});
