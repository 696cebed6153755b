import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { composeLiveEffects, createStreamWatch } from "../../../core/live";
import { deferred } from "../../../core/testing/deferred";
import { fakeLiveContext } from "../../../core/testing/liveContext";
import { notificationRecord } from "../../../core/testing/notificationRecords";
import type { ChartJob } from "../domain/chartModel";
import { DEFAULT_CHART_PROVIDER } from "../domain/providers";
import { chartBlocksAtom, currentChartJobAtom } from "../state/studioAtoms";
import { studioLiveEffects } from "./studioLiveEffects";
import { studioHarness } from "../testing/studioHarness";

const RESULT = { reply: "Ventas al alza", charts: [{ spec: { mark: "bar" } }] };

/** The studio's live effects over a harness whose generation waits for "job-1". */
async function live(jobId: string | null = "job-1") {
  const h = studioHarness();
  h.service.generateDynamicCharts.mockResolvedValueOnce(jobId === null ? {} : { jobId });
  await h.studioFacade.submitChartRequest("ventas", DEFAULT_CHART_PROVIDER);
  h.shown.length = 0;
  const table = composeLiveEffects(studioLiveEffects(h, { store: h.store, logger: h.logger }));
  const { context, shown } = fakeLiveContext();
  const event = (payload: unknown) => {
    for (const handle of table.events["chart-generation"] ?? []) void handle(payload, context);
  };
  const { watch, publish } = createStreamWatch({ down: false, reconnects: 0 });
  const startPolling = () => table.jobPollers[0]!(watch, context);
  return { h, table, context, recordNotices: shown, event, publish, startPolling };
}

const replies = (h: ReturnType<typeof studioHarness>) =>
  h.store.get(chartBlocksAtom).map((block) => block.data.reply);

describe("chart-generation events", () => {
  it.each([
    [{ JobID: "job-1", Status: "COMPLETED", Data: RESULT }, "completed", ["Ventas al alza"], null],
    // The event ends the generation whatever job it names.
    [{ JobID: "other", Status: "COMPLETED", Data: RESULT }, "completed", ["Ventas al alza"], null],
    [{ Status: "COMPLETED" }, "processing", [], "job-1"],
    [{ Status: "FAILED" }, "failed", [], null],
    [{ Status: "FAILED", Message: "Sin datos" }, "failed", [], null],
    [{ Status: "PROCESSING", Data: RESULT }, "processing", [], "job-1"],
  ])("%j leaves the generation %s", async (payload, status, blocks, job) => {
    const { h, event } = await live();
    event(payload);
    expect(h.generation()).toMatchObject({ status, job });
    expect(replies(h)).toEqual(blocks);
  });

  it.each([
    [{ Status: "FAILED" }, "La generacion de graficos fallo"],
    [{ Status: "FAILED", Message: "" }, "La generacion de graficos fallo"],
    [{ Status: "FAILED", Message: "Sin datos" }, "Sin datos"],
  ])("%j fails with %j", async (payload, reason) => {
    const { h, event } = await live();
    event(payload);
    expect(h.generation().error).toBe(reason);
    expect(h.shown).toEqual([["error", "Error al generar graficos", reason]]);
  });
});

describe("chart_generation feed records", () => {
  const job = (answer: ChartJob) => async () => answer;

  it.each([
    ["a running job", { status: "PROCESSING" }, job({ status: "COMPLETED", data: RESULT }), []],
    [
      "the job waited for, completed",
      { status: "COMPLETED" },
      job({ status: "COMPLETED", data: RESULT }),
      [["success", "Graficos generados", "Ventas al alza"]],
    ],
    [
      "the job waited for, failed with its reason",
      { status: "FAILED" },
      job({ status: "FAILED", message: "Cuota agotada" }),
      [["error", "Error al generar graficos", "Cuota agotada"]],
    ],
    [
      "the job waited for, failed without a reason",
      { status: "FAILED", message: "Falló el gráfico" },
      job({ status: "FAILED" }),
      [["error", "Error al generar graficos", "Falló el gráfico"]],
    ],
  ])("of %s", async (_, record, answer, notices) => {
    const { h, table, context } = await live();
    h.service.getChartJob.mockImplementation(answer);
    await table.records.chart_generation!(
      notificationRecord({ ...record, resourceId: "job-1" }),
      context,
    );
    expect(h.shown).toEqual(notices);
    expect(h.service.getChartJob).toHaveBeenCalledTimes(notices.length);
    if (notices.length > 0) expect(h.service.getChartJob).toHaveBeenCalledWith("job-1");
  });

  it.each([
    ["another job", "job-1", "job-2"],
    ["no job waited for", null, "job-1"],
  ])("of %s give the record's own notice", async (_, current, resourceId) => {
    const { h, table, context, recordNotices } = await live(current);
    const record = notificationRecord({
      status: "FAILED",
      resourceId,
      title: "Gráfico",
      message: "Falló",
    });
    await table.records.chart_generation!(record, context);
    expect(recordNotices).toEqual([["error", "Gráfico", "Falló"]]);
    expect(h.service.getChartJob).not.toHaveBeenCalled();
    expect(h.shown).toEqual([]);
  });
});

describe("chart job polling", () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  it("polls every 3 s only while the stream is down, once after it reconnects, until the outcome", async () => {
    const { h, publish, startPolling } = await live();
    const stop = startPolling();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.service.getChartJob).not.toHaveBeenCalled();

    publish({ down: true, reconnects: 0 });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.service.getChartJob).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(2_999);
    expect(h.service.getChartJob).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.service.getChartJob).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(6_000);
    expect(h.service.getChartJob).toHaveBeenCalledTimes(4);
    expect(h.service.getChartJob).toHaveBeenLastCalledWith("job-1");

    // Back up: one catch-up read, then nothing.
    publish({ down: false, reconnects: 1 });
    await vi.advanceTimersByTimeAsync(9_000);
    expect(h.service.getChartJob).toHaveBeenCalledTimes(5);

    // Down again until the job's outcome is read; then polling ends.
    h.service.getChartJob.mockResolvedValue({ status: "COMPLETED", data: RESULT });
    publish({ down: true, reconnects: 1 });
    await vi.advanceTimersByTimeAsync(9_000);
    expect(h.service.getChartJob).toHaveBeenCalledTimes(6);
    expect(replies(h)).toEqual(["Ventas al alza"]);
    stop();
  });

  it("does not poll without a job, and stops with the effects", async () => {
    const { h, publish, startPolling } = await live(null);
    const stop = startPolling();
    publish({ down: true, reconnects: 0 });
    await vi.advanceTimersByTimeAsync(6_000);
    expect(h.service.getChartJob).not.toHaveBeenCalled();

    h.store.set(currentChartJobAtom, "job-5");
    await vi.advanceTimersByTimeAsync(0);
    expect(h.service.getChartJob).toHaveBeenCalledWith("job-5");
    stop();
    await vi.advanceTimersByTimeAsync(9_000);
    expect(h.service.getChartJob).toHaveBeenCalledTimes(1);
  });

  it.each([
    [{ status: "FAILED" }, "La generacion de graficos fallo"],
    [{ status: "FAILED", message: "Modelo caído" }, "Modelo caído"],
  ])("a poll answering %j fails the generation with %j", async (answer, reason) => {
    const { h, publish, startPolling } = await live();
    h.service.getChartJob.mockResolvedValue(answer);
    const stop = startPolling();
    publish({ down: true, reconnects: 0 });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.generation()).toMatchObject({ status: "failed", error: reason });
    stop();
  });

  it("logs a failed poll and tries again at the next tick", async () => {
    const { h, publish, startPolling } = await live();
    const failure = new Error("offline");
    h.service.getChartJob.mockRejectedValueOnce(failure);
    const stop = startPolling();
    publish({ down: true, reconnects: 0 });
    await vi.advanceTimersByTimeAsync(3_000);
    expect(h.logger.error).toHaveBeenCalledWith("[chart-generation] polling failed", failure);
    expect(h.service.getChartJob).toHaveBeenCalledTimes(2);
    stop();
  });

  it("drops an answer that arrives after polling stopped", async () => {
    const { h, publish, startPolling } = await live();
    const answer = deferred<ChartJob>();
    h.service.getChartJob.mockImplementationOnce(() => answer.promise);
    const stop = startPolling();
    publish({ down: true, reconnects: 0 });
    await vi.advanceTimersByTimeAsync(0);
    stop();
    answer.resolve({ status: "COMPLETED", data: RESULT });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.generation()).toMatchObject({ status: "processing", blocks: [] });
  });

  it.each(["event first", "poll first"])(
    "an event and a poll of the same completed job append one block (%s)",
    async (order) => {
      const { h, event, publish, startPolling } = await live();
      const answer = deferred<ChartJob>();
      h.service.getChartJob.mockImplementation(() => answer.promise);
      const stop = startPolling();
      publish({ down: true, reconnects: 0 });
      await vi.advanceTimersByTimeAsync(0);

      const completed = { JobID: "job-1", Status: "COMPLETED", Data: RESULT };
      if (order === "event first") event(completed);
      answer.resolve({ status: "COMPLETED", data: RESULT });
      await vi.advanceTimersByTimeAsync(0);
      if (order === "poll first") event(completed);
      await vi.advanceTimersByTimeAsync(9_000);

      expect(replies(h)).toEqual(["Ventas al alza"]);
      expect(h.shown).toEqual([["success", "Graficos generados", "Ventas al alza"]]);
      expect(h.service.getChartJob).toHaveBeenCalledTimes(1);
      stop();
    },
  );
});
