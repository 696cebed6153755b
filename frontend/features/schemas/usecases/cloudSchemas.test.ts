import { describe, expect, it } from "vitest";
import { AppError } from "../../../core/errors";
import { cloudOnlySchemasAtom, localSchemasAtom } from "../state/designerAtoms";
import { canvasToDefinition } from "../domain/canvasToDefinition";
import {
  definitionFingerprint,
  layoutFingerprint,
  layoutOf,
  syncStateOf,
} from "../domain/fingerprints";
import type { CloudSchema, NodeSchema } from "../domain/schemaModel";
import { relationEdge, rows, tableNode } from "../testing/canvas";
import { schemaHarness } from "../testing/schemaHarness";

const nodes = [
  tableNode("a", "clientes", rows("id:integer", "nombre")),
  tableNode("b", "pedidos", rows("id:integer", "cliente_id:integer"), { x: 320.4, y: 0 }),
];
const edges = [relationEdge("b", "a")];
const definition = canvasToDefinition(nodes, edges);

function cloudSchema(id: string, name: string, extra: Partial<CloudSchema> = {}): CloudSchema {
  return { id, name, status: "saved", definition, layout: layoutOf(nodes, edges), ...extra };
}

describe("saving to the cloud", () => {
  it("creates the cloud copy, records what was sent and refreshes the lists", async () => {
    const { executors, cloud, seed, stored, store } = schemaHarness();
    cloud.schemas.push(cloudSchema("cloud-9", "Remoto"));
    const id = await seed({ name: "Ventas", nodes, edges, cloudStatus: "draft" });

    await executors.syncSchemaExecutor.execute(id);

    expect(cloud.sent[0]).toEqual({
      method: "POST",
      path: "/dataloader/schemas",
      body: JSON.parse(
        JSON.stringify({ name: "Ventas", definition, layout: layoutOf(nodes, edges) }),
      ),
    });
    const record = (await stored(id))!;
    expect(record).toMatchObject({
      cloudId: "cloud-1",
      cloudStatus: "draft",
      syncedDefinition: definitionFingerprint(nodes, edges),
      syncedLayout: layoutFingerprint(nodes, edges),
    });
    expect(syncStateOf(record)).toBe("synced");
    expect(store.get(localSchemasAtom)).toEqual([record]);
    expect(store.get(cloudOnlySchemasAtom).map((schema) => schema.id)).toEqual(["cloud-9"]);
  });

  it("updates an existing cloud copy under its (encoded) id", async () => {
    const { executors, cloud, seed, stored } = schemaHarness();
    cloud.schemas.push(cloudSchema("a/1", "Ventas", { status: "draft" }));
    const id = await seed({ name: "Ventas", nodes, edges, cloudId: "a/1" });
    await executors.syncSchemaExecutor.execute(id);
    expect(cloud.sent.map((sent) => [sent.method, sent.path])).toEqual([
      ["PUT", "/dataloader/schemas/a%2F1"],
      ["GET", "/dataloader/schemas"],
    ]);
    await expect(stored(id)).resolves.toMatchObject({ cloudId: "a/1", cloudStatus: "saved" });
  });

  it.each<[string, Partial<NodeSchema> | undefined, string]>([
    ["a missing schema", undefined, "El schema no existe"],
    [
      "a generated schema",
      { nodes, cloudStatus: "generated", cloudId: "c" },
      "El modelo de datos ya fue generado: el schema es de solo lectura",
    ],
    [
      "an empty canvas",
      { cloudStatus: "draft" },
      "Agrega al menos una tabla antes de guardar en la nube",
    ],
    [
      "two tables of one name",
      { nodes: [...nodes, { ...nodes[0]!, id: "twin" }], cloudStatus: "draft" },
      'Hay dos tablas llamadas "',
    ],
  ])("refuses %s and sends nothing", async (_, fields, message) => {
    const { executors, cloud, seed } = schemaHarness();
    const id = fields === undefined ? 5 : await seed({ name: "Ventas", ...fields });
    const failure = executors.syncSchemaExecutor.execute(id);
    await expect(failure).rejects.toThrow(message);
    await expect(failure).rejects.not.toBeInstanceOf(AppError);
    expect(cloud.sent).toEqual([]);
  });

  it("leaves the record untouched when the backend refuses", async () => {
    const { executors, cloud, seed, stored } = schemaHarness();
    const id = await seed({ name: "Ventas", nodes, edges, cloudStatus: "draft" });
    const before = await stored(id);
    cloud.state.down = true;
    await expect(executors.syncSchemaExecutor.execute(id)).rejects.toMatchObject({ status: 503 });
    await expect(stored(id)).resolves.toEqual(before);
  });
});

describe("refreshing the cloud list", () => {
  it("keeps the local list and the previous cloud-only list when the backend is down", async () => {
    const { executors, cloud, seed, store } = schemaHarness();
    await seed({ name: "Ventas" });
    await seed({ name: "Compras" });
    const previous = [cloudSchema("cloud-3", "Antes")];
    store.set(cloudOnlySchemasAtom, previous);
    cloud.state.down = true;
    const listed = await executors.refreshCloudSchemasExecutor.execute();
    expect(listed.map((schema) => schema.name)).toEqual(["Ventas", "Compras"]);
    expect(store.get(localSchemasAtom)).toEqual(listed);
    expect(store.get(cloudOnlySchemasAtom)).toBe(previous);
  });

  it("links by cloud id, else by exact name, each cloud schema to one record", async () => {
    const { executors, cloud, seed, store, stored } = schemaHarness();
    cloud.schemas.push(
      cloudSchema("c-1", "Ventas", { status: "generated" }),
      cloudSchema("c-2", "compras", { layout: undefined }),
      cloudSchema("c-3", "Solo nube"),
      cloudSchema("c-4", "Compras", { definition: { tables: [], relations: [] }, layout: {} }),
    );
    const byId = await seed({ name: "Otro nombre", cloudId: "c-1", syncedDefinition: "mío" });
    const twin = await seed({ name: "Ventas", cloudId: "c-1", cloudStatus: "x" });
    const byName = await seed({ name: "Compras" });
    const gone = await seed({ name: "Huérfano", cloudId: "c-99", cloudStatus: "saved" });

    const listed = await executors.refreshCloudSchemasExecutor.execute();

    await expect(stored(byId)).resolves.toMatchObject({
      cloudId: "c-1",
      cloudStatus: "generated",
      syncedDefinition: "mío",
      syncedLayout: layoutFingerprint(nodes, edges),
    });
    // The second record with the same cloud id is not linked, and its name's match is taken.
    await expect(stored(twin)).resolves.toEqual({
      id: twin,
      name: "Ventas",
      nodes: [],
      edges: [],
      aiReplies: [],
      cloudId: "c-1",
      cloudStatus: "x",
    });
    const compras = await stored(byName);
    expect(compras).toMatchObject({
      cloudId: "c-4",
      cloudStatus: "saved",
      syncedDefinition: '{"tables":[],"relations":[]}',
    });
    expect(compras).not.toHaveProperty("syncedLayout");
    await expect(stored(gone)).resolves.toMatchObject({ cloudId: "c-99", cloudStatus: "saved" });
    expect(listed.map((schema) => schema.id)).toEqual([byId, twin, byName, gone]);
    expect(store.get(localSchemasAtom)).toEqual(listed);
    expect(store.get(cloudOnlySchemasAtom).map((schema) => schema.id)).toEqual(["c-2", "c-3"]);
  });

  it("writes a record only when its cloud fields change", async () => {
    const { executors, cloud, seed, database } = schemaHarness();
    cloud.schemas.push(cloudSchema("c-1", "Ventas"));
    await seed({ name: "Ventas" });
    await executors.refreshCloudSchemasExecutor.execute();
    let writes = 0;
    database.table("nodeSchemas").hook("updating", () => {
      writes += 1;
    });
    database.table("nodeSchemas").hook("creating", () => {
      writes += 1;
    });
    await executors.refreshCloudSchemasExecutor.execute();
    expect(writes).toBe(0);
    cloud.schemas[0]!.status = "generated";
    await executors.refreshCloudSchemasExecutor.execute();
    expect(writes).toBe(1);
  });
});

describe("importing a cloud schema", () => {
  it("keeps a usable layout as stored and makes the copy synced", async () => {
    const { executors, store, stored } = schemaHarness();
    const layout = JSON.parse(JSON.stringify(layoutOf(nodes, edges)));
    const remote = cloudSchema("c-1", "Ventas", { layout, status: "generated" });
    const other = cloudSchema("c-2", "Compras");
    store.set(cloudOnlySchemasAtom, [remote, other]);

    const id = await executors.importCloudSchemaExecutor.execute(remote);

    const record = (await stored(id))!;
    expect(record).toMatchObject({
      name: "Ventas",
      nodes: layout.nodes,
      edges: layout.edges,
      cloudId: "c-1",
      cloudStatus: "generated",
      aiReplies: [],
    });
    expect(syncStateOf(record)).toBe("synced");
    expect(store.get(cloudOnlySchemasAtom)).toEqual([other]);
    expect(store.get(localSchemasAtom)).toEqual([record]);
  });

  it("lays the tables out four to a row when the layout is missing or unusable", async () => {
    const { executors, stored } = schemaHarness();
    const tables = ["a", "b", "c", "d", "e"].map((name) => ({ name, columns: [] }));
    const remote = cloudSchema("c-1", "Ventas", {
      definition: { tables, relations: [] },
      layout: { nodes: [], edges: [] },
    });
    const record = (await stored(await executors.importCloudSchemaExecutor.execute(remote)))!;
    expect(record.nodes.map((node) => [node.position.x, node.position.y])).toEqual([
      [0, 0],
      [320, 0],
      [640, 0],
      [960, 0],
      [0, 300],
    ]);
    expect(syncStateOf(record)).toBe("synced");
  });

  it("picks the first free name", async () => {
    const { executors, seed, stored } = schemaHarness();
    await seed({ name: "Ventas" });
    await seed({ name: "Ventas (2)" });
    await seed({ name: "ventas (3)" });
    const id = await executors.importCloudSchemaExecutor.execute(cloudSchema("c-1", "Ventas"));
    await expect(stored(id)).resolves.toMatchObject({ name: "Ventas (3)" });
  });

  it.each([
    ["no tables", { tables: [], relations: [] }],
    ["no definition lists", {}],
  ])("refuses a schema with %s and no usable layout", async (_, cloudDefinition) => {
    const { executors, store } = schemaHarness();
    const remote = cloudSchema("c-1", "Vacío", {
      definition: cloudDefinition as CloudSchema["definition"],
      layout: undefined,
    });
    const failure = executors.importCloudSchemaExecutor.execute(remote);
    await expect(failure).rejects.toBeInstanceOf(AppError);
    await expect(failure).rejects.toMatchObject({
      title: "Schema vacio",
      message: "El schema de la nube no tiene tablas",
      status: 422,
    });
    expect(store.get(localSchemasAtom)).toEqual([]);
  });
});

describe("generating the data model", () => {
  it("saves a pending schema to the cloud first, then generates", async () => {
    const { executors, cloud, seed, stored, store } = schemaHarness();
    const id = await seed({ name: "Ventas", nodes, edges, cloudStatus: "draft" });
    await executors.syncSchemaExecutor.execute(id);
    const renamed = nodes.map((node, i) =>
      i === 0 ? { ...node, data: { ...node.data, headerTable: "socios" } } : node,
    );
    await executors.nodesBucket.saveSchema({ ...(await stored(id))!, nodes: renamed });
    cloud.sent.length = 0;

    await executors.generateDataModelExecutor.execute(id);

    expect(cloud.sent.map((sent) => [sent.method, sent.path])).toEqual([
      ["PUT", "/dataloader/schemas/cloud-1"],
      ["GET", "/dataloader/schemas"],
      ["POST", "/dataloader/schemas/cloud-1/generate"],
      ["GET", "/dataloader/schemas"],
    ]);
    expect(cloud.schemas[0]?.definition.tables[0]?.name).toBe("socios");
    await expect(stored(id)).resolves.toMatchObject({ cloudStatus: "generated" });
    expect(store.get(localSchemasAtom)[0]?.cloudStatus).toBe("generated");
  });

  it("generates a synced schema without saving it again", async () => {
    const { executors, cloud, seed } = schemaHarness();
    const id = await seed({ name: "Ventas", nodes, edges });
    await executors.syncSchemaExecutor.execute(id);
    cloud.sent.length = 0;
    await executors.generateDataModelExecutor.execute(id);
    expect(cloud.sent.map((sent) => sent.method + " " + sent.path)).toEqual([
      "POST /dataloader/schemas/cloud-1/generate",
      "GET /dataloader/schemas",
    ]);
  });

  it.each<[string, Partial<NodeSchema> | undefined, string]>([
    ["a missing schema", undefined, "El schema no existe"],
    [
      "a generated schema",
      { nodes, cloudId: "c", cloudStatus: "generated" },
      "El modelo de datos ya fue generado",
    ],
    [
      "an empty local schema",
      { cloudStatus: "draft" },
      "Agrega al menos una tabla antes de guardar en la nube",
    ],
  ])("refuses %s", async (_, fields, message) => {
    const { executors, cloud, seed } = schemaHarness();
    const id = fields === undefined ? 3 : await seed({ name: "Ventas", ...fields });
    await expect(executors.generateDataModelExecutor.execute(id)).rejects.toThrow(message);
    expect(cloud.sent).toEqual([]);
  });

  it("keeps the status when generation fails after a successful save", async () => {
    const { executors, cloud, seed, stored } = schemaHarness();
    const id = await seed({ name: "Ventas", nodes, edges, cloudStatus: "draft" });
    cloud.schemas.push(cloudSchema("c-1", "Otro", { status: "generated" }));
    await executors.nodesBucket.saveSchema({ ...(await stored(id))!, cloudId: "c-1" });
    await expect(executors.generateDataModelExecutor.execute(id)).rejects.toMatchObject({
      status: 409,
    });
    await expect(stored(id)).resolves.toMatchObject({ cloudId: "c-1", cloudStatus: "draft" });
  });
});
