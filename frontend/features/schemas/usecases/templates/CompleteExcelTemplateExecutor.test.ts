import { describe, expect, it } from "vitest";
import { deferred } from "../../../../core/testing/deferred";
import type { DownloadFileResult } from "../../../../core/host";
import type { TemplateStatus } from "../../domain/schemaModel";
import { CompleteExcelTemplateExecutor } from "./CompleteExcelTemplateExecutor";
import { TemplateCompletionRegistry } from "./TemplateCompletionRegistry";
import {
  completedStatus,
  fakeFiles,
  repositories,
  templateRecord,
} from "../../testing/templateFixtures";

const NOW = 5000;

async function setup(stored = templateRecord(), available = true) {
  const { templates } = repositories();
  const id = await templates.save(stored);
  const files = fakeFiles(available);
  const registry = new TemplateCompletionRegistry();
  const executor = new CompleteExcelTemplateExecutor(templates, files, registry, () => NOW);
  const waiting = registry.wait(stored.templateId);
  // Read only once settled; keeps an unhandled rejection from failing the run meanwhile.
  const outcome = waiting.then(
    (record) => ({ ok: record }),
    (error: unknown) => ({ error: (error as Error).message }),
  );
  return { templates, id, files, registry, executor, outcome };
}

describe("CompleteExcelTemplateExecutor", () => {
  it("downloads a completed template into the chosen folder and records where it went", async () => {
    const earlierFailure = templateRecord({ status: "failed", message: "Sin conexión" });
    const { templates, id, files, registry, executor, outcome } = await setup(earlierFailure);
    const result = await executor.execute(completedStatus());
    const expected = {
      ...templateRecord({ status: "downloaded" }),
      id,
      filePath: "/home/ana/Excel/Ventas_plantilla.xlsx",
      fileUrl: "https://files.example/tpl-1",
      fileKey: "templates/tpl-1.xlsx",
      definitionHash: "hash-of-job",
      downloadedAt: NOW,
      updatedAt: NOW,
    };
    expect(files.downloadFile).toHaveBeenCalledWith(
      "https://files.example/tpl-1?sig=1",
      "/home/ana/Excel",
      "Ventas_plantilla.xlsx",
    );
    expect(result).toEqual(expected);
    expect(await templates.getByTemplateId("tpl-1")).toStrictEqual(expected);
    expect(await outcome).toEqual({ ok: expected });
    expect(registry.isSettled("tpl-1")).toBe(true);
  });

  it("falls back to the file URL, the requested name and the stored hash", async () => {
    const { files, executor } = await setup();
    const status = completedStatus({
      downloadUrl: undefined,
      fileName: undefined,
      definitionHash: undefined,
    });
    const result = await executor.execute(status);
    expect(files.downloadFile).toHaveBeenCalledWith(
      "https://files.example/tpl-1",
      "/home/ana/Excel",
      "Ventas.xlsx",
    );
    expect(result).toMatchObject({ status: "downloaded", definitionHash: "hash-at-request" });
  });

  const failureCases: [string, TemplateStatus, string | undefined, boolean, string][] = [
    [
      "FAILED: the event's message first",
      { id: "tpl-1", status: "FAILED", message: "del estado" },
      "del evento",
      true,
      "del evento",
    ],
    [
      "FAILED: else the status's message",
      { id: "tpl-1", status: "FAILED", message: "del estado" },
      undefined,
      true,
      "del estado",
    ],
    [
      "FAILED: else the default text",
      { id: "tpl-1", status: "FAILED" },
      "",
      true,
      "No se pudo generar la plantilla",
    ],
    [
      "COMPLETED without any URL",
      completedStatus({ downloadUrl: undefined, fileUrl: undefined }),
      undefined,
      true,
      "El backend no devolvio la URL del archivo",
    ],
    [
      "COMPLETED outside the desktop host",
      completedStatus(),
      undefined,
      false,
      "La descarga automatica solo esta disponible en la app de escritorio",
    ],
  ];
  it.each(failureCases)("%s", async (_label, status, message, available, text) => {
    const { templates, files, executor, outcome } = await setup(templateRecord(), available);
    const result = await executor.execute(status, message);
    expect(result).toMatchObject({ status: "failed", message: text, updatedAt: NOW });
    expect(await templates.getByTemplateId("tpl-1")).toMatchObject({
      status: "failed",
      message: text,
    });
    expect(files.downloadFile).not.toHaveBeenCalled();
    expect(await outcome).toEqual({ error: text });
  });

  it.each([
    [
      "the host's own text",
      new Error("Permiso denegado: /home/ana/Excel"),
      "Permiso denegado: /home/ana/Excel",
    ],
    ["a default text for a failure without one", "boom", "No se pudo descargar la plantilla"],
  ])("records a failed download with %s, and the file's place", async (_l, failure, text) => {
    const { templates, files, executor, outcome } = await setup();
    files.downloadFile.mockRejectedValueOnce(failure);
    await executor.execute(completedStatus());
    expect(await templates.getByTemplateId("tpl-1")).toMatchObject({
      status: "failed",
      message: text,
      fileUrl: "https://files.example/tpl-1",
      fileKey: "templates/tpl-1.xlsx",
    });
    expect(await outcome).toEqual({ error: text });
  });

  it.each(["RETRYING", "PROCESSING"])("leaves a %s template as it is, unsettled", async (word) => {
    const { templates, files, registry, executor } = await setup();
    const result = await executor.execute({ id: "tpl-1", status: word });
    expect(result).toEqual(await templates.getByTemplateId("tpl-1"));
    expect(result?.status).toBe("processing");
    expect(files.downloadFile).not.toHaveBeenCalled();
    expect(registry.isSettled("tpl-1")).toBe(false);
  });

  it("downloads nothing again for a template already downloaded", async () => {
    const done = templateRecord({ status: "downloaded", filePath: "/home/ana/Excel/V.xlsx" });
    const { id, files, executor, outcome } = await setup(done);
    const result = await executor.execute(completedStatus());
    expect(files.downloadFile).not.toHaveBeenCalled();
    expect(result).toEqual({ ...done, id });
    expect(await outcome).toEqual({ ok: { ...done, id } });
  });

  it("ignores a template with no local record", async () => {
    const { templates, files, registry, executor } = await setup();
    expect(await executor.execute(completedStatus({ id: "de-otro-equipo" }))).toBeNull();
    expect(files.downloadFile).not.toHaveBeenCalled();
    expect(registry.isSettled("de-otro-equipo")).toBe(false);
    expect(await templates.listByStatus("processing")).toHaveLength(1);
  });

  it("lets overlapping calls for one template share a single download", async () => {
    const { files, executor } = await setup();
    const written = deferred<DownloadFileResult>();
    files.downloadFile.mockReturnValueOnce(written.promise);
    const byEvent = executor.execute(completedStatus());
    const byPolling = executor.execute(completedStatus());
    const byResume = executor.execute(completedStatus());
    written.resolve({ path: "/home/ana/Excel/Ventas_plantilla.xlsx", bytes: 1 });
    const results = await Promise.all([byEvent, byPolling, byResume]);
    expect(files.downloadFile).toHaveBeenCalledTimes(1);
    expect(results[1]).toBe(results[0]);
    expect(results[2]).toBe(results[0]);
    // A later call starts afresh and finds the file already there.
    expect(await executor.execute(completedStatus())).toEqual(results[0]);
    expect(files.downloadFile).toHaveBeenCalledTimes(1);
  });
});
