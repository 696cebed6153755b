import { describe, expect, it } from "vitest";
import { AppError } from "../../../core/errors";
import { deferred } from "../../../core/testing/deferred";
import type { AnalysisTopic, ChartBlock, SavedChartSummary } from "../domain/chartModel";
import {
  blockSaveStateAtom,
  blockSaveStatusAtom,
  chartBlocksAtom,
  guideStateAtom,
  savedChartsStateAtom,
} from "../state/studioAtoms";
import { newBlockId } from "./blockId";
import { savedSummary, studioHarness } from "../testing/studioHarness";

const block = (id: string, reply?: string): ChartBlock => ({
  id,
  question: "Ventas por mes",
  data: { reply: reply as string, charts: [{ spec: { mark: "line" } }] },
});

const topic = (entity: string): AnalysisTopic => ({
  entity,
  displayName: entity,
  measures: [],
  dimensions: [],
  hasPeriod: false,
  examples: [],
});

// The two lists load by the same rules; each case runs against both.
const loaders = [
  {
    name: "guide",
    warning: "[studio] no se pudo cargar la guia de analisis",
    answer: (entities: string[]) => ({ topics: entities.map(topic) }),
    fake: "getAnalysisGuide",
    load: (h: ReturnType<typeof studioHarness>) => h.studioFacade.loadAnalysisGuide(),
    state: (h: ReturnType<typeof studioHarness>) => {
      const { status, topics } = h.store.get(guideStateAtom);
      return { status, ids: topics.map((t) => t.entity) };
    },
  },
  {
    name: "saved list",
    warning: "[studio] no se pudo cargar el historial",
    answer: (ids: string[]) => ids.map((id) => savedSummary({ id })),
    fake: "listSavedCharts",
    load: (h: ReturnType<typeof studioHarness>) => h.studioFacade.loadSavedCharts(),
    state: (h: ReturnType<typeof studioHarness>) => {
      const { status, items } = h.store.get(savedChartsStateAtom);
      return { status, ids: items.map((item) => item.id) };
    },
  },
] as const;

describe.each(loaders)("loading the $name", ({ warning, answer, fake, load, state }) => {
  it("shares one request, goes through LOADING, and a failure with nothing held is FAILED", async () => {
    const reply = deferred<unknown>();
    const h = studioHarness({ [fake]: () => reply.promise });
    const [a, b] = [load(h), load(h)];
    expect(h.service[fake]).toHaveBeenCalledTimes(1);
    expect(b).toBe(a);
    expect(state(h)).toEqual({ status: "LOADING", ids: [] });
    reply.reject(new AppError("Caído", "503", 503));
    await Promise.all([a, b]);
    expect(state(h)).toEqual({ status: "FAILED", ids: [] });
    expect(h.logger.warn).toHaveBeenCalledTimes(1);
    expect(h.logger.warn).toHaveBeenCalledWith(warning, expect.any(AppError));
  });

  it("keeps what it showed through a reload and its failure, then takes the next answer", async () => {
    const answers = [answer(["a", "b"]), deferred<unknown>(), answer(["c"])];
    let call = 0;
    const h = studioHarness({
      [fake]: async () => {
        const next = answers[call++];
        return next !== undefined && "promise" in next ? next.promise : next;
      },
    });
    await load(h);
    expect(state(h)).toEqual({ status: "LOADED", ids: ["a", "b"] });

    const reload = load(h);
    await Promise.resolve();
    expect(state(h)).toEqual({ status: "LOADED", ids: ["a", "b"] });
    (answers[1] as ReturnType<typeof deferred>).reject(new Error("offline"));
    await reload;
    expect(state(h)).toEqual({ status: "LOADED", ids: ["a", "b"] });
    expect(h.logger.warn).toHaveBeenCalledWith(warning, expect.any(Error));

    await load(h);
    expect(state(h)).toEqual({ status: "LOADED", ids: ["c"] });
  });

  it("retries from FAILED through LOADING", async () => {
    const h = studioHarness({ [fake]: () => Promise.reject(new Error("offline")) });
    await load(h);
    const retry = deferred<unknown>();
    h.service[fake].mockImplementationOnce(() => retry.promise as never);
    const loading = load(h);
    expect(state(h).status).toBe("LOADING");
    retry.resolve(answer([]));
    await loading;
    expect(state(h)).toEqual({ status: "LOADED", ids: [] });
  });
});

describe("saving result blocks", () => {
  const saveStatus = (h: ReturnType<typeof studioHarness>, id: string) =>
    h.store.get(blockSaveStateAtom(id));

  it("moves a block through SAVING to FAILED, and a retry to SAVED with its saved id", async () => {
    const h = studioHarness();
    const first = deferred<SavedChartSummary>();
    h.service.saveChart.mockImplementationOnce(() => first.promise);
    expect(saveStatus(h, "b1")).toEqual({ status: "UNSAVED" });

    const saving = h.studioFacade.saveChartBlock(block("b1"));
    expect(saveStatus(h, "b1")).toEqual({ status: "SAVING" });
    const refused = new AppError("Límite", "Demasiados guardados", 429);
    first.reject(refused);
    await expect(saving).rejects.toBe(refused);
    expect(saveStatus(h, "b1")).toEqual({ status: "FAILED" });
    expect(h.store.get(savedChartsStateAtom).items).toEqual([]);

    h.service.saveChart.mockResolvedValueOnce(savedSummary({ id: "s-9" }));
    await expect(h.studioFacade.saveChartBlock(block("b1"))).resolves.toMatchObject({ id: "s-9" });
    expect(saveStatus(h, "b1")).toEqual({ status: "SAVED", savedId: "s-9" });
    // A block without a reply sends an empty one.
    expect(h.service.saveChart).toHaveBeenLastCalledWith({
      reply: "",
      charts: [{ spec: { mark: "line" } }],
    });
  });

  it("puts a save made before any load first, keeps the list's status, and the next load replaces it", async () => {
    const h = studioHarness({ saveChart: async () => savedSummary({ id: "new" }) });
    await h.studioFacade.saveChartBlock(block("b1", "r"));
    expect(h.store.get(savedChartsStateAtom)).toMatchObject({ status: "IDLE" });
    expect(h.store.get(savedChartsStateAtom).items.map((i) => i.id)).toEqual(["new"]);

    h.service.listSavedCharts.mockResolvedValueOnce([savedSummary({ id: "old" })]);
    await h.studioFacade.loadSavedCharts();
    h.service.saveChart.mockResolvedValueOnce(savedSummary({ id: "newer" }));
    await h.studioFacade.saveChartBlock(block("b2", "r"));
    expect(h.store.get(savedChartsStateAtom)).toMatchObject({ status: "LOADED" });
    expect(h.store.get(savedChartsStateAtom).items.map((i) => i.id)).toEqual(["newer", "old"]);
  });

  it("deleting a saved chart takes it off the list and makes its block savable again", async () => {
    const h = studioHarness();
    h.store.set(chartBlocksAtom, [block("b1"), block("b2"), block("b3")]);
    h.service.listSavedCharts.mockResolvedValueOnce([
      savedSummary({ id: "s-1" }),
      savedSummary({ id: "s-2" }),
    ]);
    await h.studioFacade.loadSavedCharts();
    h.store.set(blockSaveStatusAtom, {
      b1: { status: "SAVED", savedId: "s-0" },
      b2: { status: "SAVED", savedId: "s-2" },
      b3: { status: "SAVED", savedId: "s-2" },
    });

    await h.studioFacade.deleteSavedChart("s-2");
    expect(h.service.deleteSavedChart).toHaveBeenCalledWith("s-2");
    expect(h.store.get(savedChartsStateAtom).items.map((i) => i.id)).toEqual(["s-1"]);
    expect(["b1", "b2", "b3"].map((id) => saveStatus(h, id).status)).toEqual([
      "SAVED",
      "UNSAVED",
      "SAVED",
    ]);
    expect(saveStatus(h, "b2").savedId).toBeUndefined();
  });

  it("a refused delete changes nothing and is raised", async () => {
    const refused = new AppError("No", "No se pudo", 409);
    const h = studioHarness({ deleteSavedChart: () => Promise.reject(refused) });
    h.store.set(chartBlocksAtom, [block("b1")]);
    h.store.set(blockSaveStatusAtom, { b1: { status: "SAVED", savedId: "s-1" } });
    h.store.set(savedChartsStateAtom, { status: "LOADED", items: [savedSummary({ id: "s-1" })] });

    await expect(h.studioFacade.deleteSavedChart("s-1")).rejects.toBe(refused);
    expect(h.store.get(savedChartsStateAtom).items).toHaveLength(1);
    expect(saveStatus(h, "b1")).toEqual({ status: "SAVED", savedId: "s-1" });
  });

  it("opens a saved chart from the backend every time", async () => {
    const h = studioHarness();
    await h.studioFacade.getSavedChart("s-1");
    await h.studioFacade.getSavedChart("s-1");
    expect(h.service.getSavedChart).toHaveBeenCalledTimes(2);
  });
});

describe("block identifiers", () => {
  it("are 21 URL-safe characters drawn from the random bytes", () => {
    const counting = (bytes: Uint8Array<ArrayBuffer>) => bytes.map((_, i) => i * 13);
    expect(newBlockId(counting)).toBe("ANan0BObo1CPcp2DQdq3E");
    const ids = new Set(Array.from({ length: 50 }, () => newBlockId()));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[A-Za-z0-9_-]{21}$/);
  });
});
