import { userScopedAtom } from "../../../core/state";
import { DEFAULT_INGESTION_LIMITS, type IngestionLimits } from "../domain/ingestionLimits";
import type { IngestionReview, LinkSuggestion, TrackedUpload } from "../domain/types";

// Page-wide cells of data loading. Executors write them through the page's one store and
// the screens redraw from them, so they outlive the loader screen; none is persisted. All
// belong to the signed-in user (and its tenant): signing out puts them back.

/** The tenant's limits: the defaults until the backend's record replaces them whole. */
export const ingestionLimitsAtom = userScopedAtom<IngestionLimits>({ ...DEFAULT_INGESTION_LIMITS });

/** The tenant's limits came from the backend; until then each caller asks again. */
export const ingestionLimitsLoadedAtom = userScopedAtom(false);

/** The staged document's progress: 0 staged, 10 started, 50 URL obtained, 100 stored. */
export const uploadProgressAtom = userScopedAtom(0);

/** A document is staged, uploading or uploaded: the status card is shown. */
export const documentStagedAtom = userScopedAtom(false);

export const stagedFileNameAtom = userScopedAtom("");

/** Uploads in flight by upload id; every change replaces the map. */
export const trackedUploadsAtom = userScopedAtom<ReadonlyMap<string, TrackedUpload>>(new Map());

/** Jobs waiting for a decision, in the backend's order. */
export const ingestionReviewsAtom = userScopedAtom<readonly IngestionReview[]>([]);

/** Pending link suggestions, in the backend's order. */
export const linkSuggestionsAtom = userScopedAtom<readonly LinkSuggestion[]>([]);
