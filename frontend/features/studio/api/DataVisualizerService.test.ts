import { describe, expect, it, vi } from "vitest";
import { ApiClient } from "../../../core/api";
import { AppError, ClientError, UnexpectedError } from "../../../core/errors";
import { CHART_PROVIDERS, chartRequestFor } from "../domain/providers";
import { DataVisualizerService } from "./DataVisualizerService";

const BASE = "https://api.test";

/** The service over a fetch that records each request and answers with `answer`. */
function service(answer: unknown = {}, status = 200) {
  const sent: { method: string; url: URL; body: unknown }[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    sent.push({
      method: init?.method ?? "GET",
      url: new URL(String(input)),
      body: init?.body === undefined ? undefined : JSON.parse(String(init.body)),
    });
    return typeof answer === "function"
      ? (answer as () => Response)()
      : new Response(JSON.stringify(answer), { status });
  });
  const client = new ApiClient(BASE, {
    fetch: fetch as unknown as typeof globalThis.fetch,
    hostHttp: { isAvailable: () => false, request: () => Promise.reject(new Error("no host")) },
    onSessionData: () => {},
  });
  const logger = { log: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn() };
  return { http: new DataVisualizerService(client, logger), sent, logger };
}

type Call = (s: DataVisualizerService) => Promise<unknown>;

describe("DataVisualizerService requests", () => {
  it.each<[string, Call, string, string, unknown]>([
    [
      "generation, first provider: provider only",
      (s) => s.generateDynamicCharts(chartRequestFor("ventas", CHART_PROVIDERS[0]!)),
      "POST",
      "/visualizer/charts?provider=gemini",
      { queryPrompt: "ventas" },
    ],
    [
      "generation, second provider: provider and model",
      (s) => s.generateDynamicCharts(chartRequestFor("ventas", CHART_PROVIDERS[1]!)),
      "POST",
      "/visualizer/charts?provider=claude&model=claude-3-5-sonnet-20241022",
      { queryPrompt: "ventas" },
    ],
    [
      "generation of a prompt of spaces, without provider",
      (s) => s.generateDynamicCharts({ queryPrompt: "   ", provider: "", model: "" }),
      "POST",
      "/visualizer/charts",
      { queryPrompt: "   " },
    ],
    [
      "job, id encoded",
      (s) => s.getChartJob("a/b?c"),
      "GET",
      "/visualizer/charts/jobs/a%2Fb%3Fc",
      undefined,
    ],
    ["guide", (s) => s.getAnalysisGuide(), "GET", "/dashboard/analysis-guide", undefined],
    [
      "save",
      (s) => s.saveChart({ reply: "", charts: [{ spec: { mark: "bar" } }] }),
      "POST",
      "/visualizer/saved-charts",
      { reply: "", charts: [{ spec: { mark: "bar" } }] },
    ],
    ["list", (s) => s.listSavedCharts(), "GET", "/visualizer/saved-charts", undefined],
    [
      "open, id encoded",
      (s) => s.getSavedChart("x y"),
      "GET",
      "/visualizer/saved-charts/x%20y",
      undefined,
    ],
    [
      "delete, id encoded",
      (s) => s.deleteSavedChart("../s1"),
      "DELETE",
      "/visualizer/saved-charts/..%2Fs1",
      undefined,
    ],
  ])("%s", async (_, call, method, path, body) => {
    const { http, sent } = service();
    await call(http);
    expect(sent).toHaveLength(1);
    const [request] = sent;
    expect(request!.method).toBe(method);
    expect(request!.url.href).toBe(`${BASE}${path}`);
    expect(request!.body).toEqual(body);
  });

  it.each([
    [null, []],
    [[{ id: "s1" }], [{ id: "s1" }]],
    [{ unexpected: true }, []],
  ])("reads the saved list %j as %j", async (answer, items) => {
    await expect(service(answer).http.listSavedCharts()).resolves.toEqual(items);
  });
});

describe("DataVisualizerService failures", () => {
  const refused = { status: 409, title: "Conflicto", message: "Ya existe" };

  it.each<[string, Call, boolean]>([
    ["generation", (s) => s.generateDynamicCharts({ queryPrompt: "x" }), true],
    ["job", (s) => s.getChartJob("j1"), true],
    ["guide", (s) => s.getAnalysisGuide(), false],
    ["save", (s) => s.saveChart({ reply: "", charts: [] }), false],
    ["delete", (s) => s.deleteSavedChart("s1"), false],
  ])("%s raises the backend's error (logged first: %s)", async (_, call, logged) => {
    const { http, logger } = service(refused, 409);
    const error = await call(http).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(AppError);
    expect(error).toMatchObject({ status: 409, message: "Ya existe" });
    expect(logger.error).toHaveBeenCalledTimes(logged ? 1 : 0);
    if (logged) {
      expect(logger.error.mock.calls[0]?.[1]).toBe(error);
    }
  });

  it("turns a transport failure into the client's error family", async () => {
    const { http } = service(() => {
      throw new TypeError("Failed to fetch");
    });
    const error = await http.getSavedChart("s1").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ClientError);
    expect(error).toBeInstanceOf(UnexpectedError);
    expect((error as Error).message).toBe("Failed to fetch");
  });
});
