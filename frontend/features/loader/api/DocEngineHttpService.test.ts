import { describe, expect, it, vi } from "vitest";
import { ApiClient } from "../../../core/api";
import { DomainError } from "../../../core/errors";
import { DocEngineHttpService } from "./DocEngineHttpService";

const BASE = "https://api.test";

/** A client whose fetch records each request and answers from the given body. */
function service(answer: unknown = {}, status = 200) {
  const sent: { method: string; url: string; body: unknown }[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    sent.push({
      method: init?.method ?? "GET",
      url: String(input),
      body: init?.body === undefined ? undefined : JSON.parse(String(init.body)),
    });
    return new Response(JSON.stringify(answer), { status });
  });
  const hostHttp = { isAvailable: () => false, request: () => Promise.reject(new Error("no")) };
  const client = new ApiClient(BASE, {
    fetch: fetch as unknown as typeof globalThis.fetch,
    hostHttp,
    onSessionData: () => {},
  });
  return { docs: new DocEngineHttpService(client), sent };
}

describe("DocEngineHttpService requests", () => {
  it.each([
    [
      "presigned URL, name then size, encoded",
      (d: DocEngineHttpService) =>
        d.getPresignedURL({ name: "ventas 2024&Q1.xlsx", size: 31981568 }),
      "GET",
      `${BASE}/docengine/url/presigned?name=ventas+2024%26Q1.xlsx&size=31981568`,
      undefined,
    ],
    [
      "upload status with an id holding a slash",
      (d: DocEngineHttpService) => d.getUploadStatus("a/b?c"),
      "GET",
      `${BASE}/docengine/uploads/a%2Fb%3Fc/status`,
      undefined,
    ],
    [
      "review decision by numeric job id",
      (d: DocEngineHttpService) => d.resolveIngestionReview(42, { accept: ["opt-2", "opt-1"] }),
      "POST",
      `${BASE}/docengine/ingestion-jobs/42/review`,
      { accept: ["opt-2", "opt-1"] },
    ],
    [
      "one review",
      (d: DocEngineHttpService) => d.getIngestionReview("job 1"),
      "GET",
      `${BASE}/docengine/ingestion-jobs/job%201/review`,
      undefined,
    ],
    [
      "link accepted",
      (d: DocEngineHttpService) => d.resolveLinkSuggestion("s#1", true),
      "POST",
      `${BASE}/docengine/link-suggestions/s%231`,
      { accept: true },
    ],
    [
      "link declined",
      (d: DocEngineHttpService) => d.resolveLinkSuggestion("s1", false),
      "POST",
      `${BASE}/docengine/link-suggestions/s1`,
      { dismiss: true },
    ],
  ])("%s", async (_label, call, method, url, body) => {
    const { docs, sent } = service();
    await call(docs);
    expect(sent).toEqual([{ method, url, body }]);
  });
});

describe("DocEngineHttpService answers", () => {
  it("reads lists with absent fields as empty, and an absent list as none", async () => {
    const { docs } = service({ items: [{ jobId: 3, options: [{ id: "o", resolves: ["p"] }] }] });
    const [first] = await docs.listIngestionReviews();
    expect(first).toMatchObject({ jobId: 3, fileName: "", unresolved: [], errors: [] });
    expect(first?.options[0]).toMatchObject({
      id: "o",
      resolves: ["p"],
      preview: [],
      recommended: false,
    });
    await expect(service({}).docs.listLinkSuggestions()).resolves.toEqual([]);
  });

  it("gives the link counts and the presigned fields, empty when absent", async () => {
    await expect(
      service({ linked: 4, pending: 1 }).docs.resolveLinkSuggestion("s", true),
    ).resolves.toEqual({
      linked: 4,
      pending: 1,
    });
    await expect(
      service({ uploadId: "u" }).docs.getPresignedURL({ name: "a", size: 1 }),
    ).resolves.toEqual({
      url: "",
      uploadId: "u",
    });
  });

  it("re-maps failures into the client's error family", async () => {
    const { docs } = service({ status: 422, title: "Invalid", message: "Falta el nombre" }, 422);
    const failure = await docs.getPresignedURL({ name: "", size: 1 }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(DomainError);
    expect((failure as DomainError).message).toBe("Falta el nombre");
  });
});
