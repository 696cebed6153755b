import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import type { NotificationRecord } from "../../../core/jobs";
import { recordingLogger, recordingNotices } from "../testing/fakes";
import {
  handleIngestionCompleted,
  handleIngestionRecord,
  loaderLiveEffects,
} from "./ingestionLiveEffects";
import { TrackIngestionExecutor } from "./TrackIngestionExecutor";

function setup(polledStatus = "COMPLETED") {
  const store = createStore();
  const { notices, shown } = recordingNotices();
  const { logger } = recordingLogger();
  const tracker = new TrackIngestionExecutor(
    { getUploadStatus: vi.fn(async () => ({ status: polledStatus })) },
    store,
    notices,
    logger,
  );
  const deps = {
    tracker,
    loadReviews: { execute: vi.fn(async () => []) },
    loadLinkSuggestions: { execute: vi.fn(async () => []) },
    loadAnalysisGuide: vi.fn(),
    notices,
    logger,
  };
  tracker.register("up-1", "ventas.xlsx");
  shown.length = 0;
  return { deps, shown, logger, tracker };
}

const event = (Status: string, UploadID?: string, ErrorMessage?: string) => ({
  Status,
  Data: { ID: "job-9", UploadID, ErrorMessage },
});

describe("the ingestion.completed event", () => {
  it.each([
    [
      "COMPLETED, untracked",
      event("COMPLETED", "other"),
      [
        [
          "success",
          "Carga de datos completada",
          "Los datos ya están en tu modelo y listos para consultar.",
        ],
      ],
    ],
    [
      "COMPLETED with a message, no upload id",
      event("COMPLETED", undefined, "Se cargaron 3 filas."),
      [["success", "Carga de datos completada", "Se cargaron 3 filas."]],
    ],
    [
      "COMPLETED, tracked: the tracker's notice only",
      event("COMPLETED", "up-1", "3 filas."),
      [
        [
          "success",
          "Carga de datos completada",
          "ventas.xlsx ya está en tu modelo de datos. 3 filas.",
        ],
      ],
    ],
    [
      "NEEDS_REVIEW, untracked",
      event("NEEDS_REVIEW", "other"),
      [
        [
          "warning",
          "Un archivo necesita revisión",
          "Revísalo en Cargar mi archivo para continuar la carga.",
        ],
      ],
    ],
    [
      "FAILED, untracked, server fault",
      event("FAILED", "other", "[500] internal: x"),
      [["error", "Error al cargar datos", "El procesamiento de los datos falló"]],
    ],
    ["PROCESSING, untracked", event("PROCESSING", "other"), []],
    ["PENDING, tracked and refused: not final, so silent", event("PENDING", "up-1"), []],
  ])("%s", (_label, payload, notices) => {
    const { deps, shown } = setup();
    handleIngestionCompleted(payload, deps);
    expect(shown).toEqual(notices);
  });

  it("announces a final state the tracker refused, and forgets the upload", () => {
    const { deps, shown, logger, tracker } = setup();
    // The table accepts every final state from a tracked one, so the refusal is staged.
    vi.spyOn(tracker, "apply").mockReturnValueOnce(false);
    const forget = vi.spyOn(tracker, "forget");
    handleIngestionCompleted(event("FAILED", "up-1", "[422] invalid_file: No es Excel."), deps);
    expect(logger.warn).toHaveBeenCalledWith(
      "[ingestion] el tracker no aplico el resultado final; se avisa igual",
      { status: "FAILED" },
    );
    expect(forget).toHaveBeenCalledWith("up-1");
    expect(tracker.isTracked("up-1")).toBe(false);
    expect(shown).toEqual([["error", "Error al cargar datos", "No es Excel."]]);
  });

  it.each([
    ["NEEDS_REVIEW", 1, 0, 0],
    ["COMPLETED", 0, 1, 1],
    ["PROCESSING", 0, 0, 0],
  ])("on %s reloads reviews %i, links %i, guide %i time(s)", (status, reviews, links, guide) => {
    const { deps } = setup();
    handleIngestionCompleted(event(status, "other"), deps);
    expect(deps.loadReviews.execute).toHaveBeenCalledTimes(reviews);
    expect(deps.loadLinkSuggestions.execute).toHaveBeenCalledTimes(links);
    return vi.waitFor(() => expect(deps.loadAnalysisGuide).toHaveBeenCalledTimes(guide));
  });

  it("copes with a payload that is not an object", () => {
    const { deps, shown } = setup();
    expect(() => handleIngestionCompleted("nada", deps)).not.toThrow();
    expect(shown).toEqual([]);
  });
});

function record(fields: Partial<NotificationRecord>): NotificationRecord {
  return {
    id: "n1",
    type: "ingestion",
    status: "COMPLETED",
    title: "Carga terminada",
    message: "ventas.xlsx: 3 filas",
    scope: "user",
    readState: "unread",
    resourceId: "job-9",
    actorUserId: "1",
    payload: {},
    updatedAt: "2030-01-01T00:00:00Z",
    ...fields,
  };
}

describe("ingestion feed records", () => {
  it.each([
    [
      "a tracked upload goes to the tracker",
      { status: "PROCESSING", payload: { uploadId: "up-1" } },
      [["info", "Procesando archivo", "Estamos cargando ventas.xlsx."]],
    ],
    [
      "an untracked final state gets the record's texts",
      { status: "FAILED", payload: { uploadId: "x" } },
      [["error", "Carga terminada", "ventas.xlsx: 3 filas"]],
    ],
    [
      "an untracked review gets a warning",
      { status: "NEEDS_REVIEW" },
      [["warning", "Carga terminada", "ventas.xlsx: 3 filas"]],
    ],
    ["an untracked RETRYING says nothing", { status: "RETRYING" }, []],
    [
      "an upload id that is not text is ignored",
      { status: "COMPLETED", payload: { uploadId: 1 } },
      [["success", "Carga terminada", "ventas.xlsx: 3 filas"]],
    ],
  ])("%s", async (_label, fields, notices) => {
    const { deps, shown } = setup();
    await handleIngestionRecord(record(fields), deps);
    expect(shown).toEqual(notices);
  });

  it.each(["COMPLETED", "FAILED", "NEEDS_REVIEW"])(
    "stays silent on a %s a poll already announced, by record or by event",
    async (status) => {
      const { deps, shown, tracker } = setup(status);
      await tracker.poll();
      expect(shown).toHaveLength(1);
      await handleIngestionRecord(record({ status, payload: { uploadId: "up-1" } }), deps);
      handleIngestionCompleted(event(status, "up-1"), deps);
      expect(shown).toHaveLength(1);
      // Another state of the same upload is still news.
      const other = status === "FAILED" ? "COMPLETED" : "FAILED";
      await handleIngestionRecord(record({ status: other, payload: { uploadId: "up-1" } }), deps);
      expect(shown).toHaveLength(2);
    },
  );

  it("reloads reviews on NEEDS_REVIEW and links on COMPLETED, tracked or not", async () => {
    const { deps } = setup();
    await handleIngestionRecord(
      record({ status: "NEEDS_REVIEW", payload: { uploadId: "up-1" } }),
      deps,
    );
    await handleIngestionRecord(record({ status: "COMPLETED" }), deps);
    expect(deps.loadReviews.execute).toHaveBeenCalledTimes(1);
    expect(deps.loadLinkSuggestions.execute).toHaveBeenCalledTimes(1);
    expect(deps.loadAnalysisGuide).not.toHaveBeenCalled();
  });
});

describe("loaderLiveEffects", () => {
  it("routes the event and the record to the handlers, and polls the tracker", async () => {
    const { deps, shown, tracker } = setup();
    const poll = vi.spyOn(tracker, "poll");
    const part = loaderLiveEffects(
      {
        trackIngestionExecutor: tracker,
        loadIngestionReviewsExecutor: deps.loadReviews,
        loadLinkSuggestionsExecutor: deps.loadLinkSuggestions,
      },
      { logger: deps.logger },
    );
    const context = {
      markSeen: vi.fn(),
      refreshFeedSoon: vi.fn(),
      notices: deps.notices,
      currentUserId: () => null,
    };
    await part.events?.["ingestion.completed"]?.(event("PROCESSING", "up-1"), context);
    // Recording the job state as seen is the shell's handler's part, not this one's.
    expect(context.markSeen).not.toHaveBeenCalled();
    await part.records?.ingestion?.(
      record({ status: "COMPLETED", payload: { uploadId: "up-1" } }),
      context,
    );
    expect(shown.map((notice) => notice[1])).toEqual([
      "Procesando archivo",
      "Carga de datos completada",
    ]);
    expect(part.pollers).toHaveLength(1);
    await part.pollers?.[0]?.();
    expect(poll).toHaveBeenCalledTimes(1);
  });
});
