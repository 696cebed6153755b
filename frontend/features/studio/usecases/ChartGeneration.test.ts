import { describe, expect, it } from "vitest";
import { AppError, DomainError, UnexpectedError } from "../../../core/errors";
import { deferred } from "../../../core/testing/deferred";
import type { StartChartsAnswer } from "../domain/chartModel";
import { CHART_PROVIDERS, DEFAULT_CHART_PROVIDER } from "../domain/providers";
import { chartBlocksAtom, generationErrorAtom } from "../state/studioAtoms";
import { studioHarness } from "../testing/studioHarness";

const RESULT = { reply: "Las ventas crecen", charts: [{ spec: { mark: "bar" } }] };

describe("submitting a prompt", () => {
  it("is pending while the start request runs, with the previous error cleared", async () => {
    const started = deferred<StartChartsAnswer>();
    const h = studioHarness({ generateDynamicCharts: () => started.promise });
    h.store.set(generationErrorAtom, "antes");

    const submitted = h.studioFacade.submitChartRequest("   ", CHART_PROVIDERS[1]!);
    expect(h.generation()).toMatchObject({ status: "pending", error: null });
    started.resolve({ jobId: "job-7" });
    await expect(submitted).resolves.toBe(true);
    expect(h.generation()).toMatchObject({ status: "processing", job: "job-7" });
  });

  it("sends the prompt as typed with the chosen provider", async () => {
    const h = studioHarness();
    await h.studioFacade.submitChartRequest("   ", CHART_PROVIDERS[1]!);
    expect(h.service.generateDynamicCharts).toHaveBeenCalledWith({
      queryPrompt: "   ",
      provider: "claude",
      model: "claude-3-5-sonnet-20241022",
    });
  });

  it.each([
    [{ jobId: "job-1", message: "En cola" }, "job-1", "En cola"],
    [{ message: "" }, null, "La generación de gráficos ha comenzado"],
    [{ jobId: "" }, null, "La generación de gráficos ha comenzado"],
  ])("answer %j: job %j, notice %j", async (answer, job, description) => {
    const h = studioHarness({ generateDynamicCharts: async () => answer });
    await h.studioFacade.submitChartRequest("ventas", DEFAULT_CHART_PROVIDER);
    expect(h.generation()).toMatchObject({ status: "processing", job });
    expect(h.shown).toEqual([["success", "Gráficos en proceso", description]]);
  });

  it.each([
    [new AppError("Límite", "Sin cuota este mes", 429), "Sin cuota este mes"],
    [new AppError("Límite", "", 429), "Ocurrió un error inesperado"],
    [new DomainError("Dato", "Prompt inválido", 422), "Ocurrió un error inesperado"],
    [new UnexpectedError("boom"), "Ocurrió un error inesperado"],
  ])("a refused start (%s) fails without an error text", async (error, description) => {
    const h = studioHarness({ generateDynamicCharts: () => Promise.reject(error) });
    await expect(h.studioFacade.submitChartRequest("ventas", DEFAULT_CHART_PROVIDER)).resolves.toBe(
      false,
    );
    expect(h.generation()).toEqual({ status: "failed", job: null, error: null, blocks: [] });
    expect(h.shown).toEqual([["error", "Error al generar gráficos", description]]);
    expect(h.logger.error).toHaveBeenCalledWith(expect.stringContaining("[studio]"), error);
  });
});

describe("a job's outcome", () => {
  it("appends a block and completes; an empty reply gets the default text", async () => {
    const h = studioHarness();
    await h.studioFacade.submitChartRequest("ventas", DEFAULT_CHART_PROVIDER);
    h.shown.length = 0;

    h.chartOutcome.acceptChartResult({ reply: "", charts: [] });
    expect(h.generation()).toEqual({
      status: "completed",
      job: null,
      error: null,
      blocks: ["block-1"],
    });
    expect(h.store.get(chartBlocksAtom)[0]?.data).toEqual({ reply: "", charts: [] });
    expect(h.shown).toEqual([
      ["success", "Graficos generados", "Graficos generados correctamente"],
    ]);
  });

  it("keeps each result under the question its job was started with", async () => {
    const h = studioHarness();
    await h.studioFacade.submitChartRequest("Ventas por mes", DEFAULT_CHART_PROVIDER);
    h.chartOutcome.acceptChartResult(RESULT);
    h.service.generateDynamicCharts.mockResolvedValueOnce({ jobId: "job-2" });
    await h.studioFacade.submitChartRequest("Clientes por región", DEFAULT_CHART_PROVIDER);
    h.chartOutcome.acceptChartResult(RESULT);
    expect(h.store.get(chartBlocksAtom).map((block) => block.question)).toEqual([
      "Ventas por mes",
      "Clientes por región",
    ]);
  });

  it("fails with the reason as the error text", async () => {
    const h = studioHarness();
    await h.studioFacade.submitChartRequest("ventas", DEFAULT_CHART_PROVIDER);
    h.shown.length = 0;

    h.chartOutcome.failChartResult("Sin datos de ventas");
    expect(h.generation()).toEqual({
      status: "failed",
      job: null,
      error: "Sin datos de ventas",
      blocks: [],
    });
    expect(h.shown).toEqual([["error", "Error al generar graficos", "Sin datos de ventas"]]);
  });

  it.each([
    ["accepted", "accept"],
    ["accepted", "fail"],
    ["failed", "accept"],
    ["failed", "fail"],
  ] as const)(
    "once %s, a second outcome (%s) for the same job changes nothing until a new job starts",
    async (first, second) => {
      const h = studioHarness();
      await h.studioFacade.submitChartRequest("ventas", DEFAULT_CHART_PROVIDER);
      if (first === "accepted") h.chartOutcome.acceptChartResult(RESULT);
      else h.chartOutcome.failChartResult("cayó");
      const settled = h.generation();
      const notices = h.shown.length;

      const again = () =>
        second === "accept"
          ? h.chartOutcome.acceptChartResult(RESULT)
          : h.chartOutcome.failChartResult("otra vez");
      again();
      expect(h.generation()).toEqual(settled);
      expect(h.shown).toHaveLength(notices);

      // A start answer without a job does not open a new generation...
      h.service.generateDynamicCharts.mockResolvedValueOnce({});
      await h.studioFacade.submitChartRequest("más", DEFAULT_CHART_PROVIDER);
      again();
      expect(h.generation().status).toBe("processing");

      // ...a new job does.
      h.service.generateDynamicCharts.mockResolvedValueOnce({ jobId: "job-2" });
      await h.studioFacade.submitChartRequest("más", DEFAULT_CHART_PROVIDER);
      again();
      expect(h.generation().status).toBe(second === "accept" ? "completed" : "failed");
      expect(h.generation().job).toBeNull();
    },
  );

  it("takes the first outcome of either job after a new submission replaced a running one", async () => {
    const h = studioHarness();
    await h.studioFacade.submitChartRequest("uno", DEFAULT_CHART_PROVIDER);
    h.service.generateDynamicCharts.mockResolvedValueOnce({ jobId: "job-2" });
    await h.studioFacade.submitChartRequest("dos", DEFAULT_CHART_PROVIDER);

    h.chartOutcome.acceptChartResult({ reply: "del primero", charts: [] });
    h.chartOutcome.acceptChartResult({ reply: "del segundo", charts: [] });
    expect(h.store.get(chartBlocksAtom).map((block) => block.data.reply)).toEqual(["del primero"]);
  });
});
