import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { recordingNotices } from "../../../../core/testing/recordingNotices";
import { DataLoaderApi } from "../../api/DataLoaderApi";
import {
  canvasNodesAtom,
  currentSchemaIdAtom,
  currentSchemaNameAtom,
} from "../../state/designerAtoms";
import { definitionFingerprint } from "../../domain/fingerprints";
import { rows, tableNode } from "../../testing/canvas";
import { fakeCloud } from "../../testing/fakeCloud";
import { memorySarnovaDb } from "../../testing/memoryDb";
import { createSchemaExecutors } from "../schemaExecutors";
import { completedStatus, fakeFiles } from "../../testing/templateFixtures";

// The template flow as the registry builds it: the request must run the registry's own save
// and sync over the same database, and the completion must find what the request stored.
describe("the template use cases in the schema registry", () => {
  it("save the open canvas, sync it, request, and complete over one database", async () => {
    const cloud = fakeCloud();
    const database = memorySarnovaDb();
    const store = createStore();
    const api = new DataLoaderApi(cloud.client);
    vi.spyOn(api, "requestTemplate").mockResolvedValue({
      templateId: "tpl-1",
      fileName: "Ventas.xlsx",
      definitionHash: "h",
    });
    const files = { ...fakeFiles(), selectDirectory: async () => null };
    const executors = createSchemaExecutors({
      client: cloud.client,
      store,
      notices: recordingNotices().notices,
      database,
      dataLoaderApi: api,
      templateFiles: files,
    });
    try {
      const saved = [tableNode("n1", "ventas", rows("id:integer"))];
      const id = await executors.nodesBucket.saveSchema({
        name: "Ventas",
        nodes: saved,
        edges: [],
        aiReplies: [],
      });
      // The designer shows an edit not stored yet: a second table.
      const shown = [...saved, tableNode("n2", "clientes", rows("id:integer"))];
      store.set(currentSchemaIdAtom, id);
      store.set(currentSchemaNameAtom, "Ventas");
      store.set(canvasNodesAtom, shown);

      const record = await executors.requestExcelTemplateExecutor.execute(id, "/home/ana");

      expect(cloud.sent.map(({ method, path }) => `${method} ${path}`)).toContain(
        "POST /dataloader/schemas",
      );
      expect(cloud.schemas[0]?.definition.tables.map((t) => t.name)).toEqual([
        "ventas",
        "clientes",
      ]);
      expect(api.requestTemplate).toHaveBeenCalledWith(cloud.schemas[0]?.id);
      expect(record.definition).toBe(definitionFingerprint(shown, []));

      const waiting = executors.templateCompletionRegistry.wait("tpl-1");
      await executors.completeExcelTemplateExecutor.execute(completedStatus());
      await expect(waiting).resolves.toMatchObject({
        status: "downloaded",
        filePath: "/home/ana/Ventas_plantilla.xlsx",
      });
      expect(await executors.templatesBucket.listByStatus("downloaded")).toHaveLength(1);
    } finally {
      database.close();
    }
  });
});
