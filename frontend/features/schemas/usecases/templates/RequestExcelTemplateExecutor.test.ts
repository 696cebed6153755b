import { describe, expect, it, vi } from "vitest";
import { AppError } from "../../../../core/errors";
import { definitionFingerprint, layoutFingerprint } from "../../domain/fingerprints";
import type { NodeSchema } from "../../domain/schemaModel";
import { rows, tableNode } from "../../testing/canvas";
import { RequestExcelTemplateExecutor } from "./RequestExcelTemplateExecutor";
import { repositories } from "../../testing/templateFixtures";

const NOW = 7000;
const nodes = [tableNode("n1", "ventas", rows("id:integer", "cantidad:integer"))];

/** A record whose cloud copy matches it, as a sync leaves it. */
function synced(record: NodeSchema, cloudId = "cloud-1"): NodeSchema {
  return {
    ...record,
    cloudId,
    syncedDefinition: definitionFingerprint(record.nodes, record.edges),
    syncedLayout: layoutFingerprint(record.nodes, record.edges),
  };
}

async function setup(record: Partial<NodeSchema> = {}) {
  const { schemas, templates } = repositories();
  const schemaId = await schemas.saveSchema({
    name: "Ventas",
    nodes,
    edges: [],
    aiReplies: [],
    ...record,
  });
  const api = {
    requestTemplate: vi.fn(async () => ({
      templateId: "tpl-1",
      fileName: "Ventas.xlsx",
      definitionHash: "h-9",
    })),
  };
  const saveCurrentSchema = { execute: vi.fn(async () => undefined) };
  // Syncing gives the schema a cloud copy that matches it.
  const syncSchema = {
    execute: vi.fn(async (id: number) => {
      const stored = (await schemas.getSchema(id))!;
      await schemas.saveSchema(synced(stored));
    }),
  };
  const executor = new RequestExcelTemplateExecutor(
    api,
    schemas,
    templates,
    saveCurrentSchema,
    syncSchema,
    () => NOW,
  );
  return { schemas, templates, schemaId, api, saveCurrentSchema, syncSchema, executor };
}

async function failure(work: Promise<unknown>) {
  const error = await work.then(
    () => null,
    (caught: unknown) => caught,
  );
  expect(error).toBeInstanceOf(AppError);
  const { title, message, status } = error as AppError;
  return { title, message, status };
}

describe("RequestExcelTemplateExecutor", () => {
  it("stores the request for a synced schema without syncing it again", async () => {
    const { schemas, templates, schemaId, api, saveCurrentSchema, syncSchema, executor } =
      await setup();
    await schemas.saveSchema(synced((await schemas.getSchema(schemaId))!, "cloud-7"));
    const record = await executor.execute(schemaId, "/home/ana/Excel");
    const expected = {
      templateId: "tpl-1",
      schemaId,
      cloudSchemaId: "cloud-7",
      schemaName: "Ventas",
      fileName: "Ventas.xlsx",
      directory: "/home/ana/Excel",
      definition: definitionFingerprint(nodes, []),
      definitionHash: "h-9",
      status: "processing",
      createdAt: NOW,
      updatedAt: NOW,
    };
    expect(record).toEqual({ ...expected, id: expect.any(Number) });
    expect(await templates.getByTemplateId("tpl-1")).toEqual({ ...expected, id: record.id });
    expect(saveCurrentSchema.execute).toHaveBeenCalledTimes(1);
    expect(syncSchema.execute).not.toHaveBeenCalled();
    expect(api.requestTemplate).toHaveBeenCalledWith("cloud-7");
  });

  it.each([
    ["never saved to the cloud", 1, {}],
    ["changed since its last sync", 1, { cloudId: "cloud-1", syncedDefinition: "old" }],
    [
      "generated, even when it differs from its cloud copy",
      0,
      { cloudId: "cloud-1", cloudStatus: "generated", syncedDefinition: "old" },
    ],
  ])("a schema %s is synced %i time(s) first", async (_label, syncs, fields) => {
    const { schemaId, api, syncSchema, executor } = await setup(fields);
    await executor.execute(schemaId, "/tmp");
    expect(syncSchema.execute.mock.calls).toEqual(syncs === 0 ? [] : [[schemaId]]);
    expect(api.requestTemplate).toHaveBeenCalledWith("cloud-1");
  });

  it("refuses a blank folder before saving or sending anything", async () => {
    const { templates, api, saveCurrentSchema, schemaId, executor } = await setup();
    expect(await failure(executor.execute(schemaId, "   "))).toEqual({
      title: "Ruta requerida",
      message: "Elige la carpeta donde se guardara el Excel",
      status: 422,
    });
    expect(saveCurrentSchema.execute).not.toHaveBeenCalled();
    expect(api.requestTemplate).not.toHaveBeenCalled();
    expect(await templates.listByStatus("processing")).toEqual([]);
  });

  it.each([
    [
      "an empty canvas",
      { nodes: [] },
      {
        title: "Schema vacio",
        message: "Agrega al menos una tabla antes de generar el Excel",
        status: 422,
      },
    ],
    [
      "a generated schema without a cloud id",
      { cloudStatus: "generated" },
      {
        title: "Schema sin sincronizar",
        message: "No se pudo guardar el schema en la nube",
        status: 409,
      },
    ],
  ])("refuses %s without asking the backend", async (_label, fields, expected) => {
    const { api, schemaId, executor } = await setup(fields);
    expect(await failure(executor.execute(schemaId, "/tmp"))).toEqual(expected);
    expect(api.requestTemplate).not.toHaveBeenCalled();
  });

  it("refuses an unknown schema", async () => {
    const { executor } = await setup();
    expect(await failure(executor.execute(999, "/tmp"))).toEqual({
      title: "Schema no encontrado",
      message: "El schema no existe",
      status: 404,
    });
  });

  it("refuses when the sync left no cloud copy, and lets a sync failure through", async () => {
    const { api, schemaId, syncSchema, executor } = await setup();
    syncSchema.execute.mockResolvedValueOnce(undefined);
    expect((await failure(executor.execute(schemaId, "/tmp"))).status).toBe(409);
    const offline = new AppError("Sin conexión", "No hay red", 503);
    syncSchema.execute.mockRejectedValueOnce(offline);
    await expect(executor.execute(schemaId, "/tmp")).rejects.toBe(offline);
    expect(api.requestTemplate).not.toHaveBeenCalled();
  });
});
