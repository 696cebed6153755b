import { describe, expect, it, vi } from "vitest";
import { ApiClient } from "../../../core/api";
import { AppError, DomainError, UnexpectedError } from "../../../core/errors";
import { DashboardHttpService } from "./DashboardHttpService";

const BASE = "https://api.test";

/** The service over a fetch that records each request and answers `answer` with `status`. */
function service(answer: unknown = {}, status = 200) {
  const sent: { method: string; path: string; body: unknown }[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    sent.push({
      method: init?.method ?? "GET",
      path: url.pathname + url.search,
      body: init?.body === undefined ? undefined : JSON.parse(String(init.body)),
    });
    return new Response(answer === undefined ? "" : JSON.stringify(answer), { status });
  });
  const client = new ApiClient(BASE, {
    fetch: fetch as unknown as typeof globalThis.fetch,
    hostHttp: { isAvailable: () => false, request: () => Promise.reject(new Error("no host")) },
    onSessionData: () => {},
  });
  const logger = { log: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn() };
  return { http: new DashboardHttpService(client, logger), sent, logger };
}

type Call = (s: DashboardHttpService) => Promise<unknown>;

describe("DashboardHttpService", () => {
  it.each<[string, Call, string, string, unknown]>([
    ["templates", (s) => s.listTemplates(), "GET", "/dashboard/templates", undefined],
    ["suggestions", (s) => s.getSuggestions(), "GET", "/dashboard/suggestions", undefined],
    [
      "creation with a name",
      (s) => s.createInstance({ templateSlug: "ventas", name: "Mis ventas" }),
      "POST",
      "/dashboard/instances",
      { templateSlug: "ventas", name: "Mis ventas" },
    ],
    [
      "creation without a name: sent empty",
      (s) => s.createInstance({ templateSlug: "ventas" }),
      "POST",
      "/dashboard/instances",
      { templateSlug: "ventas", name: "" },
    ],
    ["instances", (s) => s.listInstances(), "GET", "/dashboard/instances", undefined],
    [
      "one instance, id encoded",
      (s) => s.getInstance("a/b?c"),
      "GET",
      "/dashboard/instances/a%2Fb%3Fc",
      undefined,
    ],
    [
      "render, id encoded, no body",
      (s) => s.renderInstance("a b"),
      "POST",
      "/dashboard/instances/a%20b/render",
      undefined,
    ],
    [
      "deletion, id encoded",
      (s) => s.deleteInstance("x/y"),
      "DELETE",
      "/dashboard/instances/x%2Fy",
      undefined,
    ],
    [
      "main dashboard read",
      (s) => s.getDefaultInstanceId(),
      "GET",
      "/dashboard/preferences/default",
      undefined,
    ],
    [
      "main dashboard set",
      (s) => s.setDefaultInstanceId("d-1"),
      "PUT",
      "/dashboard/preferences/default",
      { instanceId: "d-1" },
    ],
  ])("sends the %s request", async (_label, call, method, path, body) => {
    const { http, sent } = service({});
    await call(http);
    expect(sent).toEqual([{ method, path, body }]);
  });

  it.each<[string, Call, unknown]>([
    ["templates", (s) => s.listTemplates(), []],
    ["suggestions", (s) => s.getSuggestions(), []],
    ["instances", (s) => s.listInstances(), []],
    ["render", (s) => s.renderInstance("d-1"), { widgets: [] }],
    ["main dashboard", (s) => s.getDefaultInstanceId(), null],
  ])("reads an answer without its member as nothing: %s", async (_label, call, expected) => {
    await expect(call(service({}).http)).resolves.toEqual(expected);
  });

  it("answers the members it asked for", async () => {
    const suggestion = {
      template: { slug: "ventas", name: "Ventas", icon: "gauge", category: "", description: "" },
      status: "READY",
      missing: [],
    };
    await expect(service({ suggestions: [suggestion] }).http.getSuggestions()).resolves.toEqual([
      suggestion,
    ]);
    await expect(service({ instanceId: "d-9" }).http.getDefaultInstanceId()).resolves.toBe("d-9");
  });

  it.each([
    [404, AppError],
    [422, DomainError],
    [500, UnexpectedError],
  ])("logs a %s and raises it as the error family's kind", async (status, kind) => {
    const { http, logger } = service({ status, title: "Error", message: "No existe" }, status);
    const failure = await http.deleteInstance("d-1").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(kind);
    expect((failure as Error).message).toBe("No existe");
    expect(logger.error).toHaveBeenCalledWith("[tableros] could not delete instance", failure);
  });
});
