import { describe, expect, it, vi } from "vitest";
import { ApiClient } from "../../../core/api";
import { AppError } from "../../../core/errors";
import type { SchemaSaveBody } from "../domain/schemaModel";
import { DataLoaderApi } from "./DataLoaderApi";

const BASE = "https://api.test";

/** The API over a fetch that records each request and answers with `answer`. */
function api(answer: unknown = {}, status = 200) {
  const sent: { method: string; url: string; body: unknown }[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    sent.push({
      method: init?.method ?? "GET",
      url: String(input),
      body: init?.body === undefined ? undefined : JSON.parse(String(init.body)),
    });
    return new Response(JSON.stringify(answer), { status });
  });
  const client = new ApiClient(BASE, {
    fetch: fetch as unknown as typeof globalThis.fetch,
    hostHttp: { isAvailable: () => false, request: () => Promise.reject(new Error("no host")) },
    onSessionData: () => {},
  });
  return { http: new DataLoaderApi(client), sent };
}

const BODY: SchemaSaveBody = {
  name: "Ventas",
  definition: { tables: [{ name: "ventas", columns: [] }], relations: [] },
  layout: { nodes: [], edges: [] },
};

describe("DataLoaderApi requests", () => {
  it.each([
    ["save", (h: DataLoaderApi) => h.saveSchema(BODY), "POST", "/dataloader/schemas", BODY],
    [
      "update, id encoded",
      (h: DataLoaderApi) => h.updateSchema("a/b?c", BODY),
      "PUT",
      "/dataloader/schemas/a%2Fb%3Fc",
      BODY,
    ],
    ["list", (h: DataLoaderApi) => h.listSchemas(), "GET", "/dataloader/schemas", undefined],
    [
      "generate",
      (h: DataLoaderApi) => h.generateDataModel("s-1"),
      "POST",
      "/dataloader/schemas/s-1/generate",
      undefined,
    ],
    [
      "proposal",
      (h: DataLoaderApi) => h.proposeSchema({ promptQuery: "ventas" }),
      "POST",
      "/dataloader/schemas/proposal",
      { promptQuery: "ventas" },
    ],
    [
      "template request, id encoded",
      (h: DataLoaderApi) => h.requestTemplate("../x"),
      "POST",
      "/dataloader/schemas/..%2Fx/template",
      undefined,
    ],
    [
      "template status",
      (h: DataLoaderApi) => h.getTemplate("t 1"),
      "GET",
      "/dataloader/templates/t%201",
      undefined,
    ],
    [
      "formula functions",
      (h: DataLoaderApi) => h.getFormulaFunctions(),
      "GET",
      "/dataloader/formula-functions",
      undefined,
    ],
  ] as const)("%s", async (_, call, method, path, body) => {
    const { http, sent } = api();
    await call(http);
    expect(sent).toEqual([{ method, url: `${BASE}${path}`, body }]);
  });
});

describe("DataLoaderApi answers", () => {
  it.each([
    ["schemas list", { schemas: [{ id: "s-1" }] }, [{ id: "s-1" }]],
    ["no schemas field", {}, []],
    ["schemas not a list", { schemas: "x" }, []],
  ])("listSchemas reads the %s", async (_, answer, expected) => {
    await expect(api(answer).http.listSchemas()).resolves.toEqual(expected);
  });

  it.each([
    ["functions list", { functions: [{ name: "IF" }] }, [{ name: "IF" }]],
    ["no functions field", { items: [] }, []],
  ])("getFormulaFunctions reads the %s", async (_, answer, expected) => {
    await expect(api(answer).http.getFormulaFunctions()).resolves.toEqual(expected);
  });

  it("hands save answers back as received", async () => {
    const { http } = api({ id: "s-7", status: "draft" });
    await expect(http.updateSchema("s-7", BODY)).resolves.toEqual({ id: "s-7", status: "draft" });
  });

  it("passes the client's errors on unchanged", async () => {
    const { http } = api({ title: "Conflicto", message: "Ya fue generado", status: 409 }, 409);
    const failure = http.generateDataModel("s-1");
    await expect(failure).rejects.toBeInstanceOf(AppError);
    await expect(failure).rejects.toMatchObject({ message: "Ya fue generado", status: 409 });
  });
});
