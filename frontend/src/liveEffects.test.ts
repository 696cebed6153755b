import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import type { NotificationRecord } from "../core/jobs";
import { composeLiveEffects, createStreamWatch } from "../core/live";
import { notificationRecord } from "../core/testing/notificationRecords";
import { recordingNotices } from "../core/testing/recordingNotices";
import { schemaLiveEffects } from "../features/schemas/usecases/schemaLiveEffects";
import { TemplateCompletionRegistry } from "../features/schemas/usecases/templates/TemplateCompletionRegistry";
import { SyncNotificationsExecutor } from "../features/notifications/usecases/SyncNotificationsExecutor";
import { handleFeedRecords } from "../features/shell/usecases/fallbackPass";
import { shellLiveEffects } from "../features/shell/usecases/shellLiveEffects";
import type { ChartJob } from "../features/studio/domain/chartModel";
import { DEFAULT_CHART_PROVIDER } from "../features/studio/domain/providers";
import { studioHarness } from "../features/studio/testing/studioHarness";
import { studioLiveEffects } from "../features/studio/usecases/studioLiveEffects";
import type { ExecutorRegistry } from "./executorRegistry";
import { createLiveEffects } from "./liveEffects";

const NOW = "2030-01-01T00:00:00.000Z";

const record = {
  id: "n1",
  type: "loader_template",
  status: "COMPLETED",
  title: "Plantilla lista",
  message: "Ventas.xlsx",
  scope: "user",
  readState: "unread",
  resourceId: "tpl-1",
  actorUserId: "7",
  payload: {},
  updatedAt: "2030-01-01T00:00:00Z",
};

describe("the schema part of the live-effects table", () => {
  it("runs after the shell's bookkeeping and takes over the shell's template notices", async () => {
    const { notices, shown } = recordingNotices();
    const downloaded = {
      templateId: "tpl-1",
      schemaId: 1,
      cloudSchemaId: "c",
      schemaName: "Ventas",
      fileName: "Ventas.xlsx",
      directory: "/d",
      definition: "{}",
      definitionHash: "h",
      status: "downloaded" as const,
      filePath: "/d/Ventas.xlsx",
      createdAt: 1,
      updatedAt: 1,
    };
    const executors = {
      acceptSchemaProposal: vi.fn(),
      failSchemaProposal: vi.fn(),
      completeExcelTemplateExecutor: { execute: vi.fn(async () => null) },
      templateCompletionRegistry: new TemplateCompletionRegistry(),
      resumePendingTemplatesExecutor: { execute: vi.fn(async () => [downloaded]) },
    };
    const context = {
      markSeen: vi.fn(),
      refreshFeedSoon: vi.fn(),
      notices,
      currentUserId: () => 7,
    };
    const table = composeLiveEffects(shellLiveEffects, schemaLiveEffects(executors));

    for (const handle of table.events["loader-template"]!) {
      await handle({ Status: "COMPLETED", Data: { id: "tpl-1", status: "COMPLETED" } }, context);
    }
    expect(context.markSeen).toHaveBeenCalledWith("loader_template", "tpl-1", "COMPLETED");
    expect(executors.completeExcelTemplateExecutor.execute).toHaveBeenCalledTimes(1);

    await table.records.loader_template!(record, context);
    // The shell's handler alone would have given the record's generic notice.
    expect(shown).toEqual([["success", "Plantilla descargada", "/d/Ventas.xlsx"]]);
    expect(table.onSignedIn).toHaveLength(1);
  });
});

describe("the studio's part of the live-effects table", () => {
  it("takes chart outcomes after the shell's bookkeeping and reloads the guide on new data", async () => {
    const registry = {
      trackIngestionExecutor: {
        isTracked: () => false,
        hasAnnounced: () => false,
        apply: vi.fn(),
        forget: vi.fn(),
      },
      loadIngestionReviewsExecutor: { execute: vi.fn(async () => []) },
      loadLinkSuggestionsExecutor: { execute: vi.fn(async () => []) },
      studioFacade: { loadAnalysisGuide: vi.fn(async () => {}), getChartJob: vi.fn() },
      chartOutcome: { acceptChartResult: vi.fn(), failChartResult: vi.fn() },
    };
    const { notices } = recordingNotices();
    const context = {
      markSeen: vi.fn(),
      refreshFeedSoon: vi.fn(),
      notices,
      currentUserId: () => 7,
    };
    vi.spyOn(console, "info").mockImplementation(() => {});
    const table = createLiveEffects(registry as unknown as ExecutorRegistry);

    for (const handle of table.events["chart-generation"]!) {
      await handle({ JobID: "job-1", Status: "FAILED" }, context);
    }
    expect(context.markSeen).toHaveBeenCalledWith("chart_generation", "job-1", "FAILED");
    expect(registry.chartOutcome.failChartResult).toHaveBeenCalledWith(
      "La generacion de graficos fallo",
    );

    for (const handle of table.events["ingestion.completed"]!) {
      await handle({ Status: "COMPLETED", Data: { ID: 1, UploadID: "u-1" } }, context);
    }
    await vi.waitFor(() =>
      expect(registry.studioFacade.loadAnalysisGuide).toHaveBeenCalledTimes(1),
    );
  });
});

describe("one outcome of a chart job, one notice", () => {
  /**
   * The studio waiting for "job-7" with the stream down, over the real feed: the job poll
   * and the feed's polling pass both learn of the outcome, in either order.
   */
  async function streamDown(job: ChartJob) {
    const h = studioHarness();
    h.service.generateDynamicCharts.mockResolvedValueOnce({ jobId: "job-7" });
    await h.studioFacade.submitChartRequest("ventas", DEFAULT_CHART_PROVIDER);
    h.shown.length = 0;
    h.service.getChartJob.mockResolvedValue(job);

    const feedPage = (items: NotificationRecord[]) => ({ items, cursor: NOW, unreadCount: 0 });
    const pages = [feedPage([])];
    const feed = new SyncNotificationsExecutor(
      { list: async () => pages.shift() ?? feedPage([]) },
      createStore(),
    );
    await feed.start();
    const context = {
      markSeen: (type: string, id: string | undefined, status: string | undefined) =>
        feed.markSeen(type, id, status),
      refreshFeedSoon: () => {},
      notices: h.notices,
      currentUserId: () => 7,
    };
    const table = composeLiveEffects(
      shellLiveEffects,
      studioLiveEffects(h, { store: h.store, logger: h.logger }),
    );
    const { watch } = createStreamWatch({ down: true, reconnects: 0 });
    /** A polling pass's sync, and the handling of what it brought, when asked. */
    const sync = async (record: NotificationRecord) => {
      pages.push(feedPage([record]));
      const records = await feed.sync();
      return () => handleFeedRecords(records, { table, context, isActive: () => true });
    };
    const pass = async (record: NotificationRecord) => (await sync(record))();
    return { h, table, context, watch, sync, pass };
  }

  const completed: ChartJob = {
    status: "COMPLETED",
    data: { reply: "Ventas al alza", charts: [] },
  };
  const failed: ChartJob = { status: "FAILED", message: "Cuota agotada" };

  it.each([
    [completed, "job-7", [["success", "Graficos generados", "Ventas al alza"]]],
    // The feed writes identifiers as it likes; the record is still the same job's.
    [completed, "JOB-7", [["success", "Graficos generados", "Ventas al alza"]]],
    [failed, "job-7", [["error", "Error al generar graficos", "Cuota agotada"]]],
  ])("a poll answering %j, then its record for %s", async (job, resourceId, notices) => {
    vi.useFakeTimers();
    try {
      const { h, table, context, watch, pass } = await streamDown(job);
      const stop = table.jobPollers[0]!(watch, context);
      await vi.advanceTimersByTimeAsync(0);
      await pass(
        notificationRecord({ status: job.status, resourceId, title: "Gráficos generados" }),
      );
      stop();
      expect(h.shown).toEqual(notices);
    } finally {
      vi.useRealTimers();
    }
  });

  it("a sync that answered before the poll took the outcome hands on a record already acted on", async () => {
    vi.useFakeTimers();
    try {
      const { h, table, context, watch, sync } = await streamDown(completed);
      const handle = await sync(notificationRecord({ status: "COMPLETED", resourceId: "job-7" }));
      const stop = table.jobPollers[0]!(watch, context);
      await vi.advanceTimersByTimeAsync(0);
      await handle();
      stop();
      expect(h.shown).toEqual([["success", "Graficos generados", "Ventas al alza"]]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("the record first, then the poll: the record's reading of the job wins alone", async () => {
    const { h, table, context, watch, pass } = await streamDown(completed);
    await pass(notificationRecord({ status: "COMPLETED", resourceId: "job-7" }));
    const stop = table.jobPollers[0]!(watch, context);
    await vi.waitFor(() => expect(h.service.getChartJob).toHaveBeenCalledTimes(1));
    stop();
    expect(h.shown).toEqual([["success", "Graficos generados", "Ventas al alza"]]);
  });
});
