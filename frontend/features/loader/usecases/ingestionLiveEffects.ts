import { JobStatus, isFinalStatus } from "../../../core/jobs";
import { objectOf, showGenericNotice, textOf, type LiveEffectsExtension } from "../../../core/live";
import { NotificationType, type NotificationRecord } from "../../../core/jobs";
import type { Notices } from "../../../core/notices";
import { untrackedEventNotice } from "../domain/ingestionTexts";
import type { LoadIngestionReviewsExecutor } from "./LoadIngestionReviewsExecutor";
import type { LoadLinkSuggestionsExecutor } from "./LoadLinkSuggestionsExecutor";
import { consoleLogger, type Logger } from "../../../core/logging";
import type { TrackIngestionExecutor } from "./TrackIngestionExecutor";

/** What the ingestion handlers work with; the shell passes its live-effects context in. */
export interface IngestionLiveDeps {
  tracker: Pick<TrackIngestionExecutor, "isTracked" | "apply" | "forget" | "hasAnnounced">;
  loadReviews: Pick<LoadIngestionReviewsExecutor, "execute">;
  loadLinkSuggestions: Pick<LoadLinkSuggestionsExecutor, "execute">;
  /** Reloads the analysis guide once new data is in; absent until the studio provides it. */
  loadAnalysisGuide?: () => unknown;
  notices: Notices;
  logger?: Logger;
}

// The loads a job state makes stale: its review appears, or new data may link to old.
function reloadFor(status: string, deps: IngestionLiveDeps, withGuide: boolean): Promise<unknown> {
  if (status === JobStatus.NEEDS_REVIEW) {
    return deps.loadReviews.execute();
  }
  if (status === JobStatus.COMPLETED) {
    if (withGuide && deps.loadAnalysisGuide !== undefined) {
      void Promise.resolve()
        .then(deps.loadAnalysisGuide)
        .catch((error: unknown) => {
          (deps.logger ?? consoleLogger).warn("[ingestion] could not reload the guide", error);
        });
    }
    return deps.loadLinkSuggestions.execute();
  }
  return Promise.resolve();
}

/**
 * The live event "ingestion.completed", after the shell recorded the job state as seen. A
 * tracked upload is announced by its tracker; the
 * event gives its own notice only when nobody tracks the upload, or when the tracker
 * refused a final state (it was already forgotten, for example), so a finished job is never
 * silent.
 */
export function handleIngestionCompleted(payload: unknown, deps: IngestionLiveDeps): void {
  const logger = deps.logger ?? consoleLogger;
  const event = objectOf(payload);
  const data = objectOf(event.Data);
  const status = textOf(event.Status) ?? "";
  const uploadId = textOf(data.UploadID) ?? "";
  const message = data.ErrorMessage;

  void reloadFor(status, deps, true);

  const tracked = uploadId !== "" && deps.tracker.isTracked(uploadId);
  logger.info("[ingestion] SSE", { status, uploadId, tracked, errorMessage: message });
  if (tracked) {
    if (deps.tracker.apply(uploadId, status, message) || !isFinalStatus(status)) {
      return;
    }
    logger.warn("[ingestion] el tracker no aplico el resultado final; se avisa igual", { status });
    deps.tracker.forget(uploadId);
  } else if (uploadId !== "" && deps.tracker.hasAnnounced(uploadId, status)) {
    // A poll took this outcome while the stream was down and told the user already.
    return;
  }

  const notice = untrackedEventNotice(status, message);
  if (notice !== null) {
    deps.notices[notice.kind]({ title: notice.title, description: notice.description });
  }
}

/**
 * A feed record of type "ingestion" whose state was first seen through the feed (the stream
 * was down). A tracked upload goes to its tracker; any other gets the record's own texts
 * when the job ended or waits for a review.
 */
export async function handleIngestionRecord(
  record: NotificationRecord,
  deps: IngestionLiveDeps,
): Promise<void> {
  const uploadId = typeof record.payload?.uploadId === "string" ? record.payload.uploadId : "";
  await reloadFor(record.status, deps, false);
  if (uploadId !== "" && deps.tracker.isTracked(uploadId)) {
    deps.tracker.apply(uploadId, record.status, record.message);
    return;
  }
  if (uploadId !== "" && deps.tracker.hasAnnounced(uploadId, record.status)) {
    return;
  }
  if (isFinalStatus(record.status) || record.status === JobStatus.NEEDS_REVIEW) {
    showGenericNotice(record, deps.notices);
  }
}

/** The tracker's status poll, run at the end of every fallback polling pass. */
export function pollIngestionTracker(tracker: Pick<TrackIngestionExecutor, "poll">): Promise<void> {
  return tracker.poll();
}

export interface LoaderLiveEffectsOptions {
  loadAnalysisGuide?: () => unknown;
  logger?: Logger;
}

/**
 * Data loading's part of the live-effects table: the ingestion event, the ingestion feed
 * records, and the tracker's poll in every fallback pass.
 */
export function loaderLiveEffects(
  executors: {
    trackIngestionExecutor: IngestionLiveDeps["tracker"] & Pick<TrackIngestionExecutor, "poll">;
    loadIngestionReviewsExecutor: IngestionLiveDeps["loadReviews"];
    loadLinkSuggestionsExecutor: IngestionLiveDeps["loadLinkSuggestions"];
  },
  options: LoaderLiveEffectsOptions = {},
): LiveEffectsExtension {
  const base = {
    tracker: executors.trackIngestionExecutor,
    loadReviews: executors.loadIngestionReviewsExecutor,
    loadLinkSuggestions: executors.loadLinkSuggestionsExecutor,
    ...options,
  };
  return {
    events: {
      "ingestion.completed": (payload, context) =>
        handleIngestionCompleted(payload, { ...base, notices: context.notices }),
    },
    records: {
      [NotificationType.INGESTION]: (record, context) =>
        handleIngestionRecord(record, { ...base, notices: context.notices }),
    },
    pollers: [() => pollIngestionTracker(executors.trackIngestionExecutor)],
  };
}
