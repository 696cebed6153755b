import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { AppError } from "../../../core/errors";
import { BucketHttpService } from "../api/BucketHttpService";
import type { PresignedUpload } from "../api/DocEngineHttpService";
import { trackedUploadsAtom, uploadProgressAtom } from "../state/loaderAtoms";
import { recordingLogger, recordingNotices } from "../testing/fakes";
import { TrackIngestionExecutor } from "./TrackIngestionExecutor";
import { UploadSpreadsheetExecutor } from "./UploadSpreadsheetExecutor";

const URL_ = "http://127.0.0.1:3000/objects/up-1.xlsx?X-Expires=1&X-Signature=abc";

function setup(presigned: () => Promise<PresignedUpload>, answer = 200) {
  const store = createStore();
  const { notices, shown } = recordingNotices();
  const { logger, lines } = recordingLogger();
  const progressSeenByPut: number[] = [];
  const fetch = vi.fn(async () => {
    progressSeenByPut.push(store.get(uploadProgressAtom));
    return new Response(null, { status: answer, statusText: answer === 200 ? "OK" : "Nope" });
  });
  const bucket = new BucketHttpService({
    fetch: fetch as unknown as typeof globalThis.fetch,
    logger,
    origin: () => "http://localhost:5173",
  });
  const http = { getPresignedURL: vi.fn(presigned), getUploadStatus: vi.fn() };
  const tracker = new TrackIngestionExecutor(http, store, notices, logger);
  const pipeline = new UploadSpreadsheetExecutor(http, bucket, store, tracker, logger);
  const file = new File(["12345"], "ventas.xlsx");
  const run = () => pipeline.execute({ name: file.name, size: file.size }, file);
  return { store, shown, lines, fetch, http, progressSeenByPut, run };
}

describe("UploadSpreadsheetExecutor", () => {
  it("asks for a URL, stores the file, and hands the upload to the tracker", async () => {
    const { store, shown, lines, http, progressSeenByPut, run } = setup(async () => ({
      url: URL_,
      uploadId: "up-1",
    }));
    await run();
    expect(http.getPresignedURL).toHaveBeenCalledWith({ name: "ventas.xlsx", size: 5 });
    expect(progressSeenByPut).toEqual([50]);
    expect(store.get(uploadProgressAtom)).toBe(100);
    expect(store.get(trackedUploadsAtom).get("up-1")?.status).toBe("PENDING");
    expect(shown).toEqual([
      ["info", "Archivo subido", "ventas.xlsx está en cola para procesarse."],
    ]);
    expect(lines().map((line) => line[1])).toEqual([
      "[upload] iniciando subida",
      "[upload] presigned url obtenida",
      "[R2] PUT iniciando",
      "[R2] PUT respondio",
      "[upload] subida completada",
    ]);
    expect(lines()[0]).toEqual([
      "log",
      "[upload] iniciando subida",
      { name: "ventas.xlsx", sizeBytes: 5 },
    ]);
    expect(JSON.stringify(lines())).not.toContain("X-Signature");
  });

  it.each([
    [
      "the presigned request fails: stops before the PUT",
      () => Promise.reject(new AppError("x", "Sin permiso", 403)),
      200,
      { error: "Sin permiso", puts: 0, progress: 10 },
    ],
    [
      "the answer has no URL: says so clearly and sends nothing",
      async () => ({ url: "", uploadId: "up-1" }),
      200,
      {
        error:
          "El servidor no entregó la dirección para subir el archivo. Inténtalo de nuevo en unos minutos.",
        puts: 0,
        progress: 10,
      },
    ],
    [
      "the store refuses the PUT: stops after it",
      async () => ({ url: URL_, uploadId: "up-1" }),
      403,
      { error: "R2 upload failed with status 403 Nope", puts: 1, progress: 50 },
    ],
    [
      "the answer has no upload id: stores the file, with nothing to follow",
      async () => ({ url: URL_, uploadId: "" }),
      200,
      { error: null, puts: 1, progress: 100 },
    ],
  ])("when %s, tracking nothing", async (_l, presigned, status, expected) => {
    const { store, fetch, shown, run } = setup(presigned, status);
    const failure = await run().then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure === null ? null : (failure as Error).message).toBe(expected.error);
    expect(fetch).toHaveBeenCalledTimes(expected.puts);
    expect(store.get(uploadProgressAtom)).toBe(expected.progress);
    expect(store.get(trackedUploadsAtom).size).toBe(0);
    expect(shown).toEqual([]);
  });
});
