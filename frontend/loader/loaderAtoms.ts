import { atom } from "jotai";
import { DEFAULT_INGESTION_LIMITS, type IngestionLimits } from "./domain/ingestionLimits";
import type { IngestionReview, LinkSuggestion, TrackedUpload } from "./domain/types";

// Page-wide cells of data loading. Executors write them through the page's one store and
// the screens redraw from them, so they outlive the loader screen; none is persisted.

/** The tenant's limits: the defaults until the backend's record replaces them whole. */
export const ingestionLimitsAtom = atom<IngestionLimits>({ ...DEFAULT_INGESTION_LIMITS });

/** The staged document's progress: 0 staged, 10 started, 50 URL obtained, 100 stored. */
export const uploadProgressAtom = atom(0);

/** A document is staged, uploading or uploaded: the status card is shown. */
export const documentStagedAtom = atom(false);

export const stagedFileNameAtom = atom("");

/** Uploads in flight by upload id; every change replaces the map. */
export const trackedUploadsAtom = atom<ReadonlyMap<string, TrackedUpload>>(new Map());

/** Jobs waiting for a decision, in the backend's order. */
export const ingestionReviewsAtom = atom<readonly IngestionReview[]>([]);

/** Pending link suggestions, in the backend's order. */
export const linkSuggestionsAtom = atom<readonly LinkSuggestion[]>([]);
