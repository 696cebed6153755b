import { describe, expect, it, vi } from "vitest";
import { composeLiveEffects } from "../core/live";
import { recordingNotices } from "../core/testing/recordingNotices";
import { schemaLiveEffects } from "../features/schemas/usecases/schemaLiveEffects";
import { TemplateCompletionRegistry } from "../features/schemas/usecases/templates/TemplateCompletionRegistry";
import { shellLiveEffects } from "../features/shell/usecases/shellLiveEffects";
import type { ExecutorRegistry } from "./executorRegistry";
import { createLiveEffects } from "./liveEffects";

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
      trackIngestionExecutor: { isTracked: () => false, apply: vi.fn(), forget: vi.fn() },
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
