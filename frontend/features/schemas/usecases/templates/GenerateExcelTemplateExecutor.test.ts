import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import type { Notice, Notices, PendingNotice } from "../../../../core/notices";
import { rows, tableNode } from "../../testing/canvas";
import { createTemplateExecutors } from "./templateExecutors";
import { completedStatus, fakeFiles, repositories } from "../../testing/templateFixtures";

/** Notices that record the pending notice's stages as [stage, title, description]. */
function stagedNotices() {
  const shown: [string, string, string | undefined][] = [];
  const show = (stage: string, { title, description }: Notice) =>
    shown.push([stage, title, description]);
  const pick = <V>(text: Notice | ((value: V) => Notice), value: V) =>
    typeof text === "function" ? text(value) : text;
  const notices: Notices = {
    success: (n) => show("success", n),
    error: (n) => show("error", n),
    warning: (n) => show("warning", n),
    info: (n) => show("info", n),
    async pending<T>(work: Promise<T>, texts: PendingNotice<T>) {
      show("loading", texts.loading);
      try {
        const value = await work;
        show("success", pick(texts.success, value));
        return value;
      } catch (error) {
        show("error", pick(texts.error, error));
        throw error;
      }
    },
  };
  return { notices, shown };
}

const RUNNING: [string, string, string] = [
  "loading",
  "Procesando plantilla",
  "Estamos generando tu Excel: una hoja por tabla con formulas y validaciones.",
];

// The whole flow over the real use cases and database: only the backend and the host are
// fakes, and the polling timer never fires, so the result comes as the live event brings it.
async function setup() {
  const { schemas, templates } = repositories();
  const schemaId = await schemas.saveSchema({
    name: "Ventas",
    nodes: [tableNode("n1", "ventas", rows("id:integer"))],
    edges: [],
    aiReplies: [],
    cloudId: "cloud-1",
    cloudStatus: "generated",
  });
  const { notices, shown } = stagedNotices();
  const api = {
    requestTemplate: vi.fn(async () => ({
      templateId: "tpl-1",
      fileName: "Ventas.xlsx",
      definitionHash: "h",
    })),
    getTemplate: vi.fn(async () => completedStatus()),
    getFormulaFunctions: vi.fn(async () => []),
  };
  const executors = createTemplateExecutors({
    api,
    schemas,
    templates,
    files: { ...fakeFiles(), selectDirectory: async () => null },
    store: createStore(),
    notices,
    saveCurrentSchemaExecutor: { execute: async () => undefined },
    syncSchemaExecutor: { execute: async () => undefined },
    timers: { setTimeout: () => undefined },
  });
  return { executors, shown, schemaId, api };
}

describe("generating a template from the dialog", () => {
  it("shows one notice that ends with the downloaded file's path", async () => {
    const { executors, shown, schemaId } = await setup();
    const generating = executors.generateExcelTemplateExecutor.execute(schemaId, "/home/ana");
    await vi.waitFor(() =>
      expect(executors.templateCompletionRegistry.isTracked("tpl-1")).toBe(true),
    );
    await executors.completeExcelTemplateExecutor.execute(completedStatus(), undefined);
    expect(await generating).toMatchObject({ status: "downloaded" });
    expect(shown).toEqual([
      RUNNING,
      ["success", "Plantilla descargada", "/home/ana/Ventas_plantilla.xlsx"],
    ]);
  });

  it("ends with the completion's text when the job failed", async () => {
    const { executors, shown, schemaId } = await setup();
    const generating = executors.generateExcelTemplateExecutor.execute(schemaId, "/home/ana");
    await vi.waitFor(() =>
      expect(executors.templateCompletionRegistry.isTracked("tpl-1")).toBe(true),
    );
    await executors.completeExcelTemplateExecutor.execute(
      { id: "tpl-1", status: "FAILED" },
      "La hoja clientes no tiene columnas",
    );
    expect(await generating).toBeNull();
    expect(shown).toEqual([
      RUNNING,
      ["error", "No se pudo generar la plantilla", "La hoja clientes no tiene columnas"],
    ]);
  });

  it("ends with the request's own error, and never fails towards the dialog", async () => {
    const { executors, shown, schemaId, api } = await setup();
    expect(await executors.generateExcelTemplateExecutor.execute(schemaId, " ")).toBeNull();
    api.requestTemplate.mockRejectedValueOnce("sin texto");
    expect(await executors.generateExcelTemplateExecutor.execute(schemaId, "/tmp")).toBeNull();
    expect(shown).toEqual([
      RUNNING,
      ["error", "No se pudo generar la plantilla", "Elige la carpeta donde se guardara el Excel"],
      RUNNING,
      ["error", "No se pudo generar la plantilla", "Intentalo nuevamente"],
    ]);
  });
});
