import { afterEach, describe, expect, it, vi } from "vitest";
import { recordingLogger } from "../testing/fakes";
import { BucketHttpService, loggableTarget } from "./BucketHttpService";
import type { HostUploadRequest, HostUploadResult } from "../../../core/host";
import { hostWorkbook } from "../domain/workbookSource";

// The type the presigned URL is signed for: a different one is refused by the store.
const XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

const SIGNED =
  "http://127.0.0.1:3000/objects/up-1.xls?X-Expires=1900000000&X-Signature=deadbeefcafe";

interface SentRequest {
  url: string;
  init: RequestInit;
}

/** A transport that records each request and answers as the test says. */
function fakeTransport(answer: (request: SentRequest) => Promise<Response>) {
  const sent: SentRequest[] = [];
  const fetch = vi.fn((input: RequestInfo | URL, init?: RequestInit) => {
    const request = { url: String(input), init: init ?? {} };
    sent.push(request);
    return answer(request);
  });
  return { fetch: fetch as unknown as typeof globalThis.fetch, sent };
}

/** Never answers; rejects with the signal's reason once the request is aborted. */
function hangingUntilAborted(request: SentRequest): Promise<Response> {
  return new Promise((_resolve, reject) => {
    const signal = request.init.signal;
    signal?.addEventListener("abort", () => reject(signal.reason));
  });
}

function setup(answer: (request: SentRequest) => Promise<Response>) {
  const transport = fakeTransport(answer);
  const { logger, lines } = recordingLogger();
  const bucket = new BucketHttpService({
    fetch: transport.fetch,
    logger,
    now: () => Date.now(),
    origin: () => "app://localhost",
  });
  return { bucket, sent: transport.sent, logger, lines };
}

const xls = () => new File(["hoja"], "ventas.xls", { type: "application/vnd.ms-excel" });

afterEach(() => {
  vi.useRealTimers();
});

describe("loggableTarget", () => {
  it.each([
    [SIGNED, "http://127.0.0.1:3000/objects/up-1.xls"],
    ["https://bucket.r2.example/a%20b.xlsx?sig=1#x", "https://bucket.r2.example/a%20b.xlsx"],
    ["", "<url invalida>"],
    ["/objects/relativo?sig=1", "<url invalida>"],
  ])("%s is logged as %s", (url, target) => {
    expect(loggableTarget(url)).toBe(target);
  });
});

describe("UploadFileToPresignedURL", () => {
  it("PUTs the bytes with the one signed Content-Type, even for an .xls file", async () => {
    const { bucket, sent } = setup(async () => new Response(null, { status: 200 }));
    const file = xls();
    const response = await bucket.UploadFileToPresignedURL(SIGNED, file);
    expect(response.status).toBe(200);
    expect(sent).toHaveLength(1);
    const [request] = sent;
    expect(request?.url).toBe(SIGNED);
    expect(request?.init.method).toBe("PUT");
    expect(request?.init.headers).toEqual({ "Content-Type": XLSX });
    expect(request?.init.body).toBe(file);
  });

  it("fails a refused PUT with the status, after both log lines, never logging the query", async () => {
    const { bucket, lines } = setup(
      async () => new Response("no", { status: 403, statusText: "Forbidden" }),
    );
    const failure = await bucket.UploadFileToPresignedURL(SIGNED, xls()).catch((e: unknown) => e);
    expect((failure as Error).message).toBe("R2 upload failed with status 403 Forbidden");

    const target = "http://127.0.0.1:3000/objects/up-1.xls";
    expect(lines()).toEqual([
      [
        "log",
        "[R2] PUT iniciando",
        {
          target,
          method: "PUT",
          contentType: XLSX,
          fileName: "ventas.xls",
          fileSizeBytes: 4,
          origin: "app://localhost",
        },
      ],
      [
        "log",
        "[R2] PUT respondio",
        expect.objectContaining({ target, status: 403, statusText: "Forbidden", ok: false }),
      ],
      [
        "error",
        "[R2] PUT fallo",
        expect.objectContaining({
          target,
          errorName: "Error",
          errorMessage: "R2 upload failed with status 403 Forbidden",
          aborted: false,
          isTypeError: false,
        }),
      ],
    ]);
    expect(JSON.stringify(lines())).not.toMatch(/X-Signature|X-Expires|deadbeef/);
    expect(lines()[2]?.[2]).not.toHaveProperty("hint");
  });

  it("adds the CORS hint only when the network layer refused the request", async () => {
    const blocked = new TypeError("Failed to fetch");
    const { bucket, logger } = setup(() => Promise.reject(blocked));
    await expect(bucket.UploadFileToPresignedURL(SIGNED, xls())).rejects.toBe(blocked);
    expect(logger.error).toHaveBeenCalledWith(
      "[R2] PUT fallo",
      expect.objectContaining({
        errorName: "TypeError",
        errorMessage: "Failed to fetch",
        aborted: false,
        isTypeError: true,
        hint: expect.stringContaining("Revisar CORS del bucket (preflight OPTIONS)"),
      }),
    );
  });

  it("names the type of a thrown value that is not an error", async () => {
    const { bucket, logger } = setup(() => Promise.reject("cortado"));
    await expect(bucket.UploadFileToPresignedURL(SIGNED, xls())).rejects.toBe("cortado");
    expect(logger.error.mock.calls[0]?.[1]).toMatchObject({
      errorName: "string",
      errorMessage: "cortado",
    });
  });

  it("aborts a PUT that has not answered after 300 seconds, and not a moment before", async () => {
    vi.useFakeTimers();
    const { bucket, logger } = setup(hangingUntilAborted);
    const upload = bucket.UploadFileToPresignedURL(SIGNED, xls()).catch((e: unknown) => e);

    await vi.advanceTimersByTimeAsync(299_999);
    expect(logger.error).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);

    const failure = (await upload) as DOMException;
    expect(failure.name).toBe("AbortError");
    expect(failure.message).toBe(
      "La subida tardó más de 5 minutos y se canceló. Inténtalo de nuevo.",
    );
    expect(logger.error).toHaveBeenCalledWith(
      "[R2] PUT fallo",
      expect.objectContaining({ aborted: true, errorName: "AbortError", elapsedMs: 300_000 }),
    );
    expect(vi.getTimerCount()).toBe(0);
  });

  it("stops the timer once the store answered", async () => {
    vi.useFakeTimers();
    const { bucket } = setup(async () => new Response(null, { status: 204 }));
    await bucket.UploadFileToPresignedURL(SIGNED, xls());
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("UploadFileToPresignedURL with a workbook the host chose", () => {
  const chosen = hostWorkbook({ id: "file-3", name: "ventas.xls", size: 4 });

  function hostSetup(answer: () => Promise<HostUploadResult>) {
    const uploads: HostUploadRequest[] = [];
    const cancelled: string[] = [];
    const host = {
      uploadFile: vi.fn((request: HostUploadRequest) => {
        uploads.push(request);
        return answer();
      }),
      cancelUpload: vi.fn(async (id: string) => {
        cancelled.push(id);
      }),
    };
    const transport = fakeTransport(async () => new Response(null, { status: 200 }));
    const { logger } = recordingLogger();
    const bucket = new BucketHttpService({
      fetch: transport.fetch,
      logger,
      now: () => Date.now(),
      origin: () => "app://localhost",
      host,
    });
    return { bucket, uploads, cancelled, fetched: transport.sent, logger };
  }

  it("has the host send the same PUT, and the page sends nothing itself", async () => {
    const { bucket, uploads, fetched, logger } = hostSetup(async () => ({ status: 200, body: "" }));
    const answer = await bucket.UploadFileToPresignedURL(SIGNED, chosen);
    expect(answer.ok).toBe(true);
    expect(uploads).toEqual([{ id: "file-3", url: SIGNED, headers: { "Content-Type": XLSX } }]);
    expect(fetched).toHaveLength(0);
    expect(logger.log).toHaveBeenCalledWith(
      "[R2] PUT respondio",
      expect.objectContaining({ status: 200, ok: true }),
    );
  });

  it.each([
    [403, "R2 upload failed with status 403 <Error>SignatureDoesNotMatch</Error>"],
    [500, "R2 upload failed with status 500 "],
  ])("a store's %i fails as the page's own PUT would", async (status, message) => {
    const body = status === 403 ? "<Error>SignatureDoesNotMatch</Error>" : "";
    const { bucket } = hostSetup(async () => ({ status, body }));
    await expect(bucket.UploadFileToPresignedURL(SIGNED, chosen)).rejects.toThrow(message);
  });

  it("a host failure is logged and passed on", async () => {
    const failure = new Error("upload: request failed: Couldn't connect to server");
    const { bucket, logger } = hostSetup(() => Promise.reject(failure));
    await expect(bucket.UploadFileToPresignedURL(SIGNED, chosen)).rejects.toBe(failure);
    expect(logger.error).toHaveBeenCalledWith(
      "[R2] PUT fallo",
      expect.objectContaining({ errorMessage: failure.message, aborted: false }),
    );
  });

  it("after 300 seconds cancels the host's upload and says so", async () => {
    vi.useFakeTimers();
    let reject: (error: unknown) => void = () => undefined;
    const { bucket, cancelled } = hostSetup(
      () => new Promise<HostUploadResult>((_resolve, r) => (reject = r)),
    );
    const upload = bucket.UploadFileToPresignedURL(SIGNED, chosen).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(299_999);
    expect(cancelled).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(cancelled).toEqual(["file-3"]);
    reject(new Error("upload: context canceled"));

    const failure = (await upload) as DOMException;
    expect(failure.name).toBe("AbortError");
    expect(failure.message).toBe(
      "La subida tardó más de 5 minutos y se canceló. Inténtalo de nuevo.",
    );
  });
});
