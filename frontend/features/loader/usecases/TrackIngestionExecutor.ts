import { singleFlight } from "../../../core/async";
import { JobStatus } from "../../../core/jobs";
import type { Notices } from "../../../core/notices";
import type { AppStore } from "../../../core/state";
import type { DocEngineHttpService } from "../api/DocEngineHttpService";
import { trackerNotice } from "../domain/ingestionTexts";
import { canTransition, endsTracking } from "../domain/transitions";
import type { TrackedUpload } from "../domain/types";
import { trackedUploadsAtom } from "../state/loaderAtoms";
import { consoleLogger, type Logger } from "../../../core/logging";

// How many ended uploads are remembered; a session rarely starts more.
const ENDED_KEPT = 200;

/**
 * Follows each upload this interface started (or resumed after a review) through its
 * ingestion job, and tells the user about every step. News comes from the live events,
 * from the notifications feed and from `poll`, in any order and possibly twice: the
 * transition table lets exactly one report of each step through. It has no timer: the live
 * effects call `poll` while the event stream is down.
 */
export class TrackIngestionExecutor {
  private readonly pollCycle = singleFlight(() => this.pollAll());
  // The last states that ended tracking, by upload: the job's event or feed record that
  // comes after a poll already announced the outcome is then not news.
  private readonly ended = new Map<string, string>();

  constructor(
    readonly http: Pick<DocEngineHttpService, "getUploadStatus">,
    readonly store: AppStore,
    private readonly notices: Notices,
    private readonly logger: Logger = consoleLogger,
  ) {}

  /** Starts following a stored upload; an upload without id cannot be followed. */
  register(uploadId: string, fileName: string): void {
    if (uploadId === "") {
      return;
    }
    this.put({ uploadId, fileName, status: JobStatus.PENDING });
    this.notices.info({
      title: "Archivo subido",
      description: `${fileName} está en cola para procesarse.`,
    });
  }

  /** Follows a job again after its review was accepted; the review announces that itself. */
  resume(uploadId: string, fileName: string): void {
    if (uploadId === "") {
      return;
    }
    this.put({ uploadId, fileName, status: JobStatus.PROCESSING });
  }

  isTracked(uploadId: string): boolean {
    return this.store.get(trackedUploadsAtom).has(uploadId);
  }

  forget(uploadId: string): void {
    this.update((uploads) => uploads.delete(uploadId));
  }

  hasPending(): boolean {
    return this.store.get(trackedUploadsAtom).size > 0;
  }

  /** Applies one status report; true when the transition table accepted it. */
  apply(uploadId: string, next: string, message?: unknown): boolean {
    const entry = this.store.get(trackedUploadsAtom).get(uploadId);
    if (entry === undefined || !canTransition(entry.status, next)) {
      this.logger.info("[ingesta] estado ignorado", { uploadId, current: entry?.status, next });
      return false;
    }
    if (endsTracking(next)) {
      this.forget(uploadId);
      this.remember(uploadId, next);
    } else {
      this.put({ ...entry, status: next });
    }
    const notice = trackerNotice(next, entry.fileName, message);
    if (notice !== null) {
      this.notices[notice.kind]({ title: notice.title, description: notice.description });
    }
    return true;
  }

  /**
   * Reads the status of every tracked upload at once and applies each answer. Callers
   * meanwhile share the cycle under way; it never rejects.
   */
  poll(): Promise<void> {
    return this.pollCycle();
  }

  /** True when this tracker already announced that the upload reached `status`. */
  hasAnnounced(uploadId: string, status: string): boolean {
    return this.ended.get(uploadId) === status;
  }

  /** The poll under way, or null. */
  get polling(): Promise<void> | null {
    return this.pollCycle.current;
  }

  private async pollAll(): Promise<void> {
    const ids = [...this.store.get(trackedUploadsAtom).keys()];
    await Promise.all(
      ids.map(async (uploadId) => {
        try {
          const answer = await this.http.getUploadStatus(uploadId);
          this.apply(uploadId, answer.status, answer.message);
        } catch (error) {
          this.logger.warn("[ingesta] no se pudo consultar el estado", { uploadId }, error);
        }
      }),
    );
  }

  private remember(uploadId: string, status: string): void {
    this.ended.delete(uploadId);
    this.ended.set(uploadId, status);
    if (this.ended.size > ENDED_KEPT) {
      const oldest = this.ended.keys().next().value;
      if (oldest !== undefined) this.ended.delete(oldest);
    }
  }

  private put(upload: TrackedUpload): void {
    this.update((uploads) => uploads.set(upload.uploadId, upload));
  }

  private update(change: (uploads: Map<string, TrackedUpload>) => void): void {
    const uploads = new Map(this.store.get(trackedUploadsAtom));
    change(uploads);
    this.store.set(trackedUploadsAtom, uploads);
  }
}
