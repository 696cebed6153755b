import { describe, expect, it, vi } from "vitest";
import type { TemplateStatus } from "../../domain/schemaModel";
import { CompleteExcelTemplateExecutor } from "./CompleteExcelTemplateExecutor";
import { ResumePendingTemplatesExecutor } from "./ResumePendingTemplatesExecutor";
import { TemplateCompletionRegistry } from "./TemplateCompletionRegistry";
import {
  completedStatus,
  fakeFiles,
  recordingLogger,
  repositories,
  templateRecord,
} from "../../testing/templateFixtures";

describe("ResumePendingTemplatesExecutor", () => {
  it("completes each finished template in turn, skips running ones and outlives a failure", async () => {
    const { templates } = repositories();
    for (const templateId of ["done", "running", "unreachable", "failed"]) {
      await templates.save(templateRecord({ templateId, fileName: `${templateId}.xlsx` }));
    }
    await templates.save(templateRecord({ templateId: "old", status: "downloaded" }));
    const answers: Record<string, () => Promise<TemplateStatus>> = {
      done: async () => completedStatus({ id: "done", fileName: undefined }),
      running: async () => ({ id: "running", status: "PROCESSING" }),
      unreachable: () => Promise.reject(new Error("503")),
      failed: async () => ({ id: "failed", status: "FAILED", message: "Sin tablas" }),
    };
    const api = { getTemplate: vi.fn((id: string) => answers[id]!()) };
    const files = fakeFiles();
    const logger = recordingLogger();
    const completion = new CompleteExcelTemplateExecutor(
      templates,
      files,
      new TemplateCompletionRegistry(),
    );
    const executor = new ResumePendingTemplatesExecutor(api, templates, completion, logger);

    const results = await executor.execute();

    expect(results.map((r) => [r.templateId, r.status, r.filePath ?? r.message])).toEqual([
      ["done", "downloaded", "/home/ana/Excel/done.xlsx"],
      ["failed", "failed", "Sin tablas"],
    ]);
    expect(api.getTemplate.mock.calls.map(([id]) => id)).toEqual([
      "done",
      "running",
      "unreachable",
      "failed",
    ]);
    expect(logger.warn).toHaveBeenCalledWith(
      "[excel-template] could not resume template",
      "unreachable",
      expect.objectContaining({ message: "503" }),
    );
    const stillWaiting = await templates.listByStatus("processing");
    expect(stillWaiting.map((r) => r.templateId).sort()).toEqual(["running", "unreachable"]);
    expect(files.downloadFile).toHaveBeenCalledTimes(1);
  });
});
