import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { AppError } from "../../../core/errors";
import { LinkSuggestionService } from "../domain/LinkSuggestionService";
import {
  ingestionReviewsAtom,
  linkSuggestionsAtom,
  trackedUploadsAtom,
} from "../state/loaderAtoms";
import type { IngestionReview, LinkSuggestion } from "../domain/types";
import { deferred, recordingLogger, recordingNotices } from "../testing/fakes";
import { option, review, suggestion } from "../testing/records";
import { LoadIngestionReviewsExecutor } from "./LoadIngestionReviewsExecutor";
import { LoadLinkSuggestionsExecutor } from "./LoadLinkSuggestionsExecutor";
import { ResolveIngestionReviewExecutor } from "./ResolveIngestionReviewExecutor";
import { ResolveLinkSuggestionExecutor } from "./ResolveLinkSuggestionExecutor";
import { TrackIngestionExecutor } from "./TrackIngestionExecutor";

function reviewsSetup() {
  const store = createStore();
  const { notices, shown } = recordingNotices();
  const { logger } = recordingLogger();
  const http = {
    listIngestionReviews: vi.fn(async () => [review({ jobId: "job-2" })]),
    resolveIngestionReview: vi.fn(async () => {}),
    getUploadStatus: vi.fn(),
  };
  const tracker = new TrackIngestionExecutor(http, store, notices, logger);
  const loadReviews = new LoadIngestionReviewsExecutor(http, store, logger);
  const resolver = new ResolveIngestionReviewExecutor(http, store, tracker, loadReviews, notices);
  const pending = review({
    jobId: 7,
    uploadId: "up-7",
    fileName: "ventas.xlsx",
    options: [option({ id: "a" }), option({ id: "b" })],
  });
  store.set(ingestionReviewsAtom, [pending, review({ jobId: "job-2" })]);
  return { store, shown, logger, http, tracker, loadReviews, resolver, pending };
}

describe("review decisions", () => {
  it("accepts in the order chosen, then removes the review and follows the job again", async () => {
    const { store, shown, http, resolver, pending, tracker } = reviewsSetup();
    await resolver.accept(pending, ["b", "a"]);
    expect(http.resolveIngestionReview).toHaveBeenCalledWith(7, { accept: ["b", "a"] });
    expect(store.get(ingestionReviewsAtom).map((r) => r.jobId)).toEqual(["job-2"]);
    expect(store.get(trackedUploadsAtom).get("up-7")?.status).toBe("PROCESSING");
    expect(shown).toEqual([["info", "Continuamos con la carga", "Estamos cargando ventas.xlsx."]]);
    // The job is followed again: its completion gets the tracker's notice.
    expect(tracker.apply("up-7", "COMPLETED")).toBe(true);
    expect(shown.at(-1)?.[1]).toBe("Carga de datos completada");
  });

  it("refuses to accept with nothing chosen, sending nothing", async () => {
    const { http, resolver, pending } = reviewsSetup();
    await expect(resolver.accept(pending, [])).rejects.toThrow(
      "Elige al menos una corrección o cancela la carga.",
    );
    expect(http.resolveIngestionReview).not.toHaveBeenCalled();
  });

  it("cancels with dismiss, removes the review and tracks nothing", async () => {
    const { store, shown, http, resolver, pending } = reviewsSetup();
    await resolver.dismiss(pending);
    expect(http.resolveIngestionReview).toHaveBeenCalledWith(7, { dismiss: true });
    expect(store.get(ingestionReviewsAtom)).toHaveLength(1);
    expect(store.get(trackedUploadsAtom).size).toBe(0);
    expect(shown).toEqual([["info", "Carga cancelada", "ventas.xlsx no se cargó."]]);
  });

  it.each([
    [
      "an API error, passed on as it is",
      new AppError("Conflict", "Ya se decidió", 409),
      "Ya se decidió",
    ],
    ["a value that is not an error", "boom", "No se pudo enviar la decisión"],
  ])("keeps the review and reloads the list after %s", async (_l, failure, message) => {
    const { store, http, resolver, pending, shown } = reviewsSetup();
    // The backend still lists the review: it was not decided.
    const reload = deferred<IngestionReview[]>();
    http.listIngestionReviews.mockReturnValueOnce(reload.promise);
    http.resolveIngestionReview.mockRejectedValueOnce(failure);
    await expect(resolver.dismiss(pending)).rejects.toThrow(message);
    expect(store.get(ingestionReviewsAtom).map((r) => r.jobId)).toEqual([7, "job-2"]);
    expect(http.listIngestionReviews).toHaveBeenCalledTimes(1);
    reload.resolve([pending, review({ jobId: "job-3" })]);
    await vi.waitFor(() =>
      expect(store.get(ingestionReviewsAtom).map((r) => r.jobId)).toEqual([7, "job-3"]),
    );
    expect(shown).toEqual([]);
  });

  it("keeps the list it has when the reviews cannot be read", async () => {
    const { store, http, loadReviews, logger } = reviewsSetup();
    const failure = new Error("503");
    http.listIngestionReviews.mockRejectedValueOnce(failure);
    const held = store.get(ingestionReviewsAtom);
    await expect(loadReviews.execute()).resolves.toBe(held);
    expect(logger.warn).toHaveBeenCalledWith(
      "[ingesta] no se pudieron cargar las revisiones",
      failure,
    );
  });
});

function linksSetup() {
  const store = createStore();
  const { notices, shown } = recordingNotices();
  const { logger } = recordingLogger();
  const http = {
    listLinkSuggestions: vi.fn(async () => [suggestion({ id: "s-2" })]),
    resolveLinkSuggestion: vi.fn(async () => ({ linked: 12500, pending: 1 })),
  };
  const load = new LoadLinkSuggestionsExecutor(http, store, logger);
  const resolver = new ResolveLinkSuggestionExecutor(
    http,
    store,
    new LinkSuggestionService(),
    load,
    notices,
  );
  const pending = suggestion({ id: 3, targetField: "RUC" });
  store.set(linkSuggestionsAtom, [pending, suggestion({ id: "s-2" })]);
  return { store, shown, logger, http, load, resolver, pending };
}

describe("link decisions", () => {
  it("links, removes the suggestion and tells the counts", async () => {
    const { store, shown, http, resolver, pending } = linksSetup();
    await resolver.execute(pending, true);
    expect(http.resolveLinkSuggestion).toHaveBeenCalledWith(3, true);
    expect(store.get(linkSuggestionsAtom).map((s) => s.id)).toEqual(["s-2"]);
    expect(shown).toEqual([
      [
        "success",
        "Datos vinculados",
        "Se vincularon 12.500 filas de Ventas con Clientes. 1 fila espera a que cargues su RUC; se vincularán solas.",
      ],
    ]);
  });

  it("declines without a notice", async () => {
    const { store, shown, http, resolver, pending } = linksSetup();
    await resolver.execute(pending, false);
    expect(http.resolveLinkSuggestion).toHaveBeenCalledWith(3, false);
    expect(store.get(linkSuggestionsAtom)).toHaveLength(1);
    expect(shown).toEqual([]);
  });

  it("keeps the suggestion and reloads the list when the decision fails", async () => {
    const { store, http, resolver, pending } = linksSetup();
    // The backend still lists the suggestion: it was not decided.
    const reload = deferred<LinkSuggestion[]>();
    http.listLinkSuggestions.mockReturnValueOnce(reload.promise);
    http.resolveLinkSuggestion.mockRejectedValueOnce(undefined);
    await expect(resolver.execute(pending, true)).rejects.toThrow("No se pudo guardar la decisión");
    expect(store.get(linkSuggestionsAtom).map((s) => s.id)).toEqual([3, "s-2"]);
    expect(http.listLinkSuggestions).toHaveBeenCalledTimes(1);
    reload.resolve([pending, suggestion({ id: "s-3" })]);
    await vi.waitFor(() =>
      expect(store.get(linkSuggestionsAtom).map((s) => s.id)).toEqual([3, "s-3"]),
    );
  });

  it("shares one read between callers and keeps the list on failure", async () => {
    const { store, http, load, logger } = linksSetup();
    const [a, b] = [load.execute(), load.execute()];
    expect(http.listLinkSuggestions).toHaveBeenCalledTimes(1);
    await Promise.all([a, b]);
    http.listLinkSuggestions.mockRejectedValueOnce(new Error("503"));
    await expect(load.execute()).resolves.toEqual(store.get(linkSuggestionsAtom));
    expect(logger.warn).toHaveBeenCalledWith(
      "[vinculos] no se pudieron cargar las sugerencias",
      expect.any(Error),
    );
  });
});
