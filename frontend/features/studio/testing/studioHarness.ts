import { createStore } from "jotai";
import { vi } from "vitest";
import { ApiClient } from "../../../core/api";
import { recordingNotices } from "../../../core/testing/recordingNotices";
import type { SavedChartSummary } from "../domain/chartModel";
import {
  chartBlocksAtom,
  currentChartJobAtom,
  generationErrorAtom,
  generationStatusAtom,
} from "../state/studioAtoms";
import { createStudioExecutors, type StudioService } from "../usecases/studioExecutors";

/** A saved chart summary with plausible defaults. */
export function savedSummary(overrides: Partial<SavedChartSummary> = {}): SavedChartSummary {
  return {
    id: "s-1",
    title: "Ventas por mes",
    reply: "Las ventas crecen",
    chartTypes: ["bar"],
    chartCount: 1,
    createdAt: "2024-05-20T12:00:00.000Z",
    ...overrides,
  };
}

/**
 * The backend's chart calls as spies: a job starts and stays running, lists are empty, a
 * save answers `savedSummary()`. `overrides` replace the implementations, spies kept.
 */
export function fakeStudioService(overrides: Partial<StudioService> = {}) {
  const service = {
    generateDynamicCharts: vi.fn<StudioService["generateDynamicCharts"]>(async () => ({
      jobId: "job-1",
    })),
    getChartJob: vi.fn<StudioService["getChartJob"]>(async () => ({ status: "PROCESSING" })),
    getAnalysisGuide: vi.fn<StudioService["getAnalysisGuide"]>(async () => ({ topics: [] })),
    saveChart: vi.fn<StudioService["saveChart"]>(async () => savedSummary()),
    listSavedCharts: vi.fn<StudioService["listSavedCharts"]>(async () => []),
    getSavedChart: vi.fn<StudioService["getSavedChart"]>(async (id) => ({
      id,
      title: "Ventas",
      reply: "",
      charts: [],
      createdAt: "2024-05-20T12:00:00.000Z",
    })),
    deleteSavedChart: vi.fn<StudioService["deleteSavedChart"]>(async () => {}),
  };
  for (const [name, implementation] of Object.entries(overrides)) {
    service[name as keyof StudioService].mockImplementation(implementation as never);
  }
  return service;
}

/**
 * The studio's use cases over a fake backend, a store of their own and recorded notices;
 * block ids count up ("block-1", "block-2", ...).
 */
export function studioHarness(overrides: Partial<StudioService> = {}) {
  const store = createStore();
  const { notices, shown } = recordingNotices();
  const logger = { log: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn() };
  const service = fakeStudioService(overrides);
  let blocks = 0;
  const executors = createStudioExecutors({
    client: new ApiClient("https://unused.test"),
    store,
    notices,
    logger,
    dataVisualizerService: service,
    newBlockId: () => `block-${++blocks}`,
  });
  const generation = () => ({
    status: store.get(generationStatusAtom),
    job: store.get(currentChartJobAtom),
    error: store.get(generationErrorAtom),
    blocks: store.get(chartBlocksAtom).map((block) => block.id),
  });
  return { ...executors, store, notices, shown, logger, service, generation };
}
