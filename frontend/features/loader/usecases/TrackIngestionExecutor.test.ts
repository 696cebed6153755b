import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import type { UploadStatus } from "../api/DocEngineHttpService";
import { trackedUploadsAtom } from "../state/loaderAtoms";
import { deferred, recordingLogger, recordingNotices } from "../testing/fakes";
import { TrackIngestionExecutor } from "./TrackIngestionExecutor";

function setup() {
  const store = createStore();
  const statuses = new Map<string, ReturnType<typeof deferred<UploadStatus>>>();
  const http = {
    getUploadStatus: vi.fn((uploadId: string) => {
      const answer = deferred<UploadStatus>();
      statuses.set(uploadId, answer);
      return answer.promise;
    }),
  };
  const { notices, shown } = recordingNotices();
  const { logger } = recordingLogger();
  const tracker = new TrackIngestionExecutor(http, store, notices, logger);
  return { store, http, statuses, shown, logger, tracker };
}

describe("register, resume and forget", () => {
  it("records a stored upload as PENDING with the Archivo subido notice", () => {
    const { tracker, store, shown } = setup();
    tracker.register("u1", "ventas.xlsx");
    expect(store.get(trackedUploadsAtom).get("u1")).toEqual({
      uploadId: "u1",
      fileName: "ventas.xlsx",
      status: "PENDING",
    });
    expect(shown).toEqual([
      ["info", "Archivo subido", "ventas.xlsx está en cola para procesarse."],
    ]);
    expect(tracker.hasPending()).toBe(true);
  });

  it("tracks nothing and says nothing for an empty id", () => {
    const { tracker, shown } = setup();
    tracker.register("", "ventas.xlsx");
    tracker.resume("", "ventas.xlsx");
    expect(tracker.hasPending()).toBe(false);
    expect(shown).toEqual([]);
  });

  it("resumes in PROCESSING without a notice, replacing the entry, and forgets silently", () => {
    const { tracker, store, shown } = setup();
    tracker.register("u1", "a.xlsx");
    const before = store.get(trackedUploadsAtom);
    tracker.resume("u1", "b.xlsx");
    expect(store.get(trackedUploadsAtom).get("u1")).toMatchObject({
      fileName: "b.xlsx",
      status: "PROCESSING",
    });
    // Every change replaces the map, so whoever holds the old one sees it unchanged.
    expect(before.get("u1")?.status).toBe("PENDING");
    tracker.forget("u1");
    expect(tracker.isTracked("u1")).toBe(false);
    expect(shown).toHaveLength(1);
  });
});

describe("apply", () => {
  it("walks a job through its life, one notice per accepted step", () => {
    const { tracker, shown, logger } = setup();
    tracker.register("u1", "v.xlsx");
    const steps: [string, string | undefined, boolean][] = [
      ["PENDING", undefined, false],
      ["PROCESSING", undefined, true],
      ["RETRYING", "  ", true],
      ["PROCESSING", undefined, true],
      ["PROCESSING", undefined, false],
      ["COMPLETED", " 12 filas. ", true],
      ["PROCESSING", undefined, false],
    ];
    expect(steps.map(([status, message]) => tracker.apply("u1", status, message))).toEqual(
      steps.map(([, , accepted]) => accepted),
    );
    expect(shown.slice(1)).toEqual([
      ["info", "Procesando archivo", "Estamos cargando v.xlsx."],
      ["warning", "Reintentando la carga", "v.xlsx: Volvemos a intentarlo en unos minutos."],
      ["info", "Procesando archivo", "Estamos cargando v.xlsx."],
      ["success", "Carga de datos completada", "v.xlsx ya está en tu modelo de datos. 12 filas."],
    ]);
    expect(tracker.isTracked("u1")).toBe(false);
    expect(logger.info.mock.calls).toEqual([
      ["[ingesta] estado ignorado", { uploadId: "u1", current: "PENDING", next: "PENDING" }],
      ["[ingesta] estado ignorado", { uploadId: "u1", current: "PROCESSING", next: "PROCESSING" }],
      ["[ingesta] estado ignorado", { uploadId: "u1", current: undefined, next: "PROCESSING" }],
    ]);
  });

  it.each([
    [
      "FAILED",
      "[422] invalid_file: No es Excel.",
      ["error", "Error al cargar datos", "No es Excel."],
    ],
    [
      "NEEDS_REVIEW",
      undefined,
      [
        "warning",
        "Tu archivo necesita revisión",
        "Elige cómo completar las columnas de v.xlsx para continuar la carga.",
      ],
    ],
  ])("ends tracking on %s", (status, message, notice) => {
    const { tracker, shown } = setup();
    tracker.register("u1", "v.xlsx");
    expect(tracker.apply("u1", status, message)).toBe(true);
    expect(tracker.isTracked("u1")).toBe(false);
    expect(shown.at(-1)).toEqual(notice);
    expect(tracker.apply("u1", "COMPLETED")).toBe(false);
  });
});

describe("poll", () => {
  it("makes no request while nothing is tracked", async () => {
    const { tracker, http } = setup();
    await tracker.poll();
    expect(http.getUploadStatus).not.toHaveBeenCalled();
  });

  it("asks once per upload however often it is called during a cycle, and applies each answer", async () => {
    const { tracker, http, statuses, shown } = setup();
    tracker.register("u1", "a.xlsx");
    tracker.register("u/2", "b.xlsx");
    const first = tracker.poll();
    const second = tracker.poll();
    expect(second).toBe(first);
    expect(http.getUploadStatus.mock.calls).toEqual([["u1"], ["u/2"]]);

    statuses.get("u1")?.resolve({ status: "COMPLETED", message: "5 filas." });
    statuses.get("u/2")?.resolve({ status: "PENDING" });
    await first;
    expect(shown.at(-1)).toEqual([
      "success",
      "Carga de datos completada",
      "a.xlsx ya está en tu modelo de datos. 5 filas.",
    ]);
    expect(tracker.isTracked("u1")).toBe(false);
    expect(tracker.isTracked("u/2")).toBe(true);
    expect(tracker.polling).toBeNull();

    void tracker.poll();
    expect(http.getUploadStatus).toHaveBeenCalledTimes(3);
  });

  it("logs a failed read, keeps the entry, and still applies the other answers", async () => {
    const { tracker, statuses, logger } = setup();
    tracker.register("u1", "a.xlsx");
    tracker.register("u2", "b.xlsx");
    const cycle = tracker.poll();
    const failure = new Error("503");
    statuses.get("u1")?.reject(failure);
    statuses.get("u2")?.resolve({ status: "PROCESSING" });
    await expect(cycle).resolves.toBeUndefined();
    expect(logger.warn).toHaveBeenCalledWith(
      "[ingesta] no se pudo consultar el estado",
      { uploadId: "u1" },
      failure,
    );
    expect(tracker.isTracked("u1")).toBe(true);
    expect(tracker.isTracked("u2")).toBe(true);
  });
});
