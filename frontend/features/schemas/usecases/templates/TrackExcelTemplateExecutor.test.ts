import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ExcelTemplateRecord, TemplateStatus } from "../../domain/schemaModel";
import { CompleteExcelTemplateExecutor } from "./CompleteExcelTemplateExecutor";
import { TemplateCompletionRegistry } from "./TemplateCompletionRegistry";
import {
  completedStatus,
  fakeFiles,
  recordingLogger,
  templateRecord,
} from "../../testing/templateFixtures";
import { TrackExcelTemplateExecutor } from "./TrackExcelTemplateExecutor";

// The records live in a map here: the polling is driven by fake timers, and the in-memory
// IndexedDB schedules its work on timers of its own.
function memoryTemplates(...records: ExcelTemplateRecord[]) {
  const rows = new Map(records.map((record) => [record.templateId, record]));
  return {
    rows,
    save: async (record: ExcelTemplateRecord) => {
      rows.set(record.templateId, record);
      return 1;
    },
    getByTemplateId: async (id: string) => rows.get(id),
    listByStatus: async (status: string) => [...rows.values()].filter((r) => r.status === status),
  };
}

function setup(answers: (() => Promise<TemplateStatus>)[]) {
  const templates = memoryTemplates(templateRecord());
  const registry = new TemplateCompletionRegistry();
  const logger = recordingLogger();
  const completion = new CompleteExcelTemplateExecutor(templates, fakeFiles(), registry);
  const asked: number[] = [];
  const start = Date.now();
  const api = {
    getTemplate: vi.fn((id: string) => {
      asked.push(Date.now() - start);
      const next = answers.length > 1 ? answers.shift()! : answers[0]!;
      return next().then((status) => ({ ...status, id }));
    }),
  };
  const executor = new TrackExcelTemplateExecutor(api, completion, registry, logger);
  return { templates, registry, logger, api, asked, executor };
}

const status = (word: string) => async () => ({ id: "", status: word });
const slow = (word: string, ms: number) => () =>
  new Promise<TemplateStatus>((resolve) => setTimeout(() => resolve({ id: "", status: word }), ms));

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("TrackExcelTemplateExecutor", () => {
  it("checks at 15 s, then 4 s after each check ends, until the template is complete", async () => {
    const { templates, api, asked, executor } = setup([
      status("PROCESSING"),
      slow("RETRYING", 3000),
      status("PENDING"),
      async () => completedStatus(),
    ]);
    const result = executor.execute("tpl-1");
    await vi.advanceTimersByTimeAsync(14_999);
    expect(api.getTemplate).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(60_000);
    // The second answer took 3 s; RETRYING neither settles nor stops the polling.
    expect(asked).toEqual([15_000, 19_000, 26_000, 30_000]);
    await expect(result).resolves.toMatchObject({ status: "downloaded" });
    expect(templates.rows.get("tpl-1")?.status).toBe("downloaded");
  });

  it("gives up after 3 minutes with the backend unreachable, leaving the record processing", async () => {
    const { templates, logger, api, asked, executor } = setup([
      () => Promise.reject(new Error("ECONNREFUSED")),
    ]);
    const result = executor.execute("tpl-1");
    const settled = result.catch((error: unknown) => (error as Error).message);
    await vi.advanceTimersByTimeAsync(179_000);
    expect(asked.at(-1)).toBe(179_000);
    // 179 s is before the deadline, so one more check runs 4 s later, and that one ends it.
    await vi.advanceTimersByTimeAsync(4_000);
    expect(await settled).toBe("La plantilla sigue en proceso. Te avisaremos cuando este lista.");
    expect(asked.at(-1)).toBe(183_000);
    expect(logger.warn).toHaveBeenCalledWith("[excel-template] polling failed", expect.any(Error));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(api.getTemplate).toHaveBeenCalledTimes(asked.length);
    expect(asked).toHaveLength(43);
    expect(templates.rows.get("tpl-1")?.status).toBe("processing");
  });

  it("stops without asking once the live event settled the template", async () => {
    const { registry, api, executor } = setup([status("PROCESSING")]);
    const result = executor.execute("tpl-1");
    await vi.advanceTimersByTimeAsync(15_000);
    const done = templateRecord({ status: "downloaded" });
    registry.resolve("tpl-1", done);
    await expect(result).resolves.toBe(done);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(api.getTemplate).toHaveBeenCalledTimes(1);
  });

  it("rejects with the completion's text when the job failed", async () => {
    const { executor } = setup([async () => ({ id: "", status: "FAILED", message: "Sin hojas" })]);
    const settled = executor.execute("tpl-1").catch((error: unknown) => (error as Error).message);
    await vi.advanceTimersByTimeAsync(15_000);
    expect(await settled).toBe("Sin hojas");
  });
});
