import { describe, expect, it } from "vitest";
import { AppError } from "../../../core/errors";
import {
  aiRepliesAtom,
  canvasEdgesAtom,
  canvasNodesAtom,
  currentSchemaIdAtom,
  currentSchemaNameAtom,
  currentSyncStateAtom,
  localSchemasAtom,
  proposalErrorAtom,
  proposalStatusAtom,
  proposalStreamAtom,
  schemaReadOnlyAtom,
} from "../state/designerAtoms";
import { definitionFingerprint, layoutFingerprint } from "../domain/fingerprints";
import { relationEdge, rows, tableNode } from "../testing/canvas";
import { schemaHarness } from "../testing/schemaHarness";

const nodes = [tableNode("a", "clientes", rows("id:integer")), tableNode("b", "pedidos")];
const edges = [relationEdge("b", "a")];
const syncedFields = {
  cloudId: "cloud-7",
  cloudStatus: "saved",
  syncedDefinition: definitionFingerprint(nodes, edges),
  syncedLayout: layoutFingerprint(nodes, edges),
};

/** The open schema's cells, for comparing whole. */
function openCells(store: ReturnType<typeof schemaHarness>["store"]) {
  return {
    id: store.get(currentSchemaIdAtom),
    name: store.get(currentSchemaNameAtom),
    readOnly: store.get(schemaReadOnlyAtom),
    syncState: store.get(currentSyncStateAtom),
    nodes: store.get(canvasNodesAtom),
    edges: store.get(canvasEdgesAtom),
  };
}

describe("creating a schema", () => {
  it("stores a draft, opens it with a clean assistant and lists it", async () => {
    const { executors, store, stored } = schemaHarness();
    store.set(canvasNodesAtom, nodes);
    store.set(schemaReadOnlyAtom, true);
    store.set(aiRepliesAtom, [{ userReply: "hola", timestamp: 1 }]);
    store.set(proposalStreamAtom, "texto");
    store.set(proposalStatusAtom, "failed");
    store.set(proposalErrorAtom, "falló");

    const id = await executors.createSchemaExecutor.execute("Ventas");

    await expect(stored(id)).resolves.toEqual({
      id,
      name: "Ventas",
      nodes: [],
      edges: [],
      cloudStatus: "draft",
      aiReplies: [],
    });
    expect(openCells(store)).toEqual({
      id,
      name: "Ventas",
      readOnly: false,
      syncState: "local",
      nodes: [],
      edges: [],
    });
    expect(store.get(aiRepliesAtom)).toEqual([]);
    expect(store.get(proposalStreamAtom)).toBe("");
    expect(store.get(proposalStatusAtom)).toBe("idle");
    expect(store.get(proposalErrorAtom)).toBeNull();
    expect(store.get(localSchemasAtom).map((schema) => schema.name)).toEqual(["Ventas"]);
  });

  it("compares names exactly: ventas beside Ventas is fine, Ventas twice is not", async () => {
    const { executors, store } = schemaHarness();
    await executors.createSchemaExecutor.execute("ventas");
    await executors.createSchemaExecutor.execute("Ventas");
    const failure = executors.createSchemaExecutor.execute("Ventas");
    await expect(failure).rejects.toBeInstanceOf(AppError);
    await expect(failure).rejects.toMatchObject({
      title: "Nombre duplicado",
      message: "Ya existe un schema con ese nombre",
      status: 409,
    });
    expect(store.get(localSchemasAtom).map((schema) => schema.name)).toEqual(["ventas", "Ventas"]);
  });
});

describe("opening a schema", () => {
  it.each([
    ["a local draft", { cloudStatus: "draft" }, false, "local"],
    ["a synced cloud copy", syncedFields, false, "synced"],
    ["a changed cloud copy", { ...syncedFields, syncedLayout: "otro" }, false, "pending"],
    ["a generated one, read-only", { ...syncedFields, cloudStatus: "generated" }, true, "synced"],
  ])("shows %s", async (_, fields, readOnly, syncState) => {
    const { executors, store, seed } = schemaHarness();
    const id = await seed({ name: "Ventas", nodes, edges, ...fields });
    await executors.openSchemaExecutor.execute(id);
    expect(openCells(store)).toEqual({ id, name: "Ventas", readOnly, syncState, nodes, edges });
  });

  it("shows the stored conversation again when the open schema is reopened, and saves it whole", async () => {
    const { executors, store, seed, stored } = schemaHarness();
    const conversation = [{ userReply: "agrega ventas", systemReply: "listo", timestamp: 3 }];
    const id = await seed({ name: "Ventas", nodes, edges, aiReplies: conversation });
    await executors.openSchemaExecutor.execute(id);
    // Back at the list the session ended; the same schema is opened again.
    store.set(aiRepliesAtom, []);
    store.set(proposalStatusAtom, "failed");
    await executors.openSchemaExecutor.execute(id);
    expect(store.get(aiRepliesAtom)).toEqual(conversation);
    expect(store.get(proposalStatusAtom)).toBe("idle");
    await executors.saveCurrentSchemaExecutor.execute();
    await expect(stored(id)).resolves.toMatchObject({ aiReplies: conversation });
  });

  it("refuses a missing schema and leaves the canvas alone", async () => {
    const { executors, store } = schemaHarness();
    store.set(canvasNodesAtom, nodes);
    const failure = executors.openSchemaExecutor.execute(41);
    await expect(failure).rejects.toBeInstanceOf(AppError);
    await expect(failure).rejects.toMatchObject({
      title: "Schema no encontrado",
      message: "El schema no existe",
      status: 404,
    });
    expect(store.get(canvasNodesAtom)).toBe(nodes);
  });
});

describe("saving the open schema", () => {
  it("stores the canvas, name and history, keeping the stored cloud fields", async () => {
    const { executors, store, seed, stored } = schemaHarness();
    const id = await seed({ name: "Ventas", nodes, edges, ...syncedFields });
    await executors.openSchemaExecutor.execute(id);
    const moved = [{ ...nodes[0]!, position: { x: 300, y: 0 } }, nodes[1]!];
    store.set(canvasNodesAtom, moved);
    store.set(currentSchemaNameAtom, "Ventas 2024");
    store.set(aiRepliesAtom, [{ userReply: "agrega", systemReply: "listo", timestamp: 9 }]);

    await executors.saveCurrentSchemaExecutor.execute();

    await expect(stored(id)).resolves.toEqual({
      id,
      name: "Ventas 2024",
      nodes: moved,
      edges,
      aiReplies: [{ userReply: "agrega", systemReply: "listo", timestamp: 9 }],
      ...syncedFields,
    });
    expect(store.get(currentSyncStateAtom)).toBe("pending");
  });

  it("brings a vanished record back unlinked", async () => {
    const { executors, store, seed, stored } = schemaHarness();
    const id = await seed({ name: "Ventas", nodes, edges, ...syncedFields });
    await executors.openSchemaExecutor.execute(id);
    await executors.nodesBucket.deleteSchema(id);
    await executors.saveCurrentSchemaExecutor.execute();
    await expect(stored(id)).resolves.toEqual({ id, name: "Ventas", nodes, edges, aiReplies: [] });
    expect(store.get(currentSyncStateAtom)).toBe("local");
  });

  it.each([
    ["no schema is open", null, false],
    ["the open schema is read-only", 1, true],
  ])("does nothing when %s", async (_, openId, readOnly) => {
    const { executors, store, seed, stored } = schemaHarness();
    const id = await seed({ name: "Ventas", nodes, edges });
    store.set(currentSchemaIdAtom, openId);
    store.set(schemaReadOnlyAtom, readOnly);
    store.set(currentSchemaNameAtom, "otro");
    store.set(canvasNodesAtom, []);
    await executors.saveCurrentSchemaExecutor.execute();
    await expect(stored(id)).resolves.toMatchObject({ name: "Ventas", nodes });
  });
});

describe("deleting a schema", () => {
  it("closes it when open, lists what is left, and leaves the cloud copy", async () => {
    const { executors, store, seed, cloud } = schemaHarness();
    const kept = await seed({ name: "Compras" });
    const id = await executors.createSchemaExecutor.execute("Ventas");
    store.set(canvasNodesAtom, nodes);
    await executors.saveCurrentSchemaExecutor.execute();
    await executors.syncSchemaExecutor.execute(id);
    store.set(schemaReadOnlyAtom, true);

    await executors.deleteSchemaExecutor.execute(id);

    expect(openCells(store)).toEqual({
      id: null,
      name: "",
      readOnly: false,
      syncState: "local",
      nodes: [],
      edges: [],
    });
    expect(store.get(localSchemasAtom).map((schema) => schema.id)).toEqual([kept]);
    expect(cloud.schemas.map((schema) => schema.name)).toEqual(["Ventas"]);
  });

  it("keeps another open schema open", async () => {
    const { executors, store, seed } = schemaHarness();
    const other = await seed({ name: "Compras" });
    const id = await seed({ name: "Ventas", nodes, edges });
    await executors.openSchemaExecutor.execute(id);
    await executors.deleteSchemaExecutor.execute(other);
    expect(openCells(store)).toMatchObject({ id, name: "Ventas", nodes });
    expect(store.get(localSchemasAtom).map((schema) => schema.id)).toEqual([id]);
  });
});
