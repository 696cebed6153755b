import { AppError } from "../../../core/errors";
import type { Notices } from "../../../core/notices";
import type { AppStore } from "../../../core/state";
import type { DocEngineHttpService, ReviewDecision } from "../api/DocEngineHttpService";
import type { BackendId, IngestionReview } from "../domain/types";
import { ingestionReviewsAtom } from "../state/loaderAtoms";
import { decisionError } from "./decisionError";
import type { LoadIngestionReviewsExecutor } from "./LoadIngestionReviewsExecutor";
import type { TrackIngestionExecutor } from "./TrackIngestionExecutor";

const NOTHING_CHOSEN_MESSAGE = "Elige al menos una corrección o cancela la carga.";
export const DECISION_FAILED_MESSAGE = "No se pudo enviar la decisión";

/**
 * Sends the user's decision on a review. The review leaves the list only once the backend
 * took the decision; after a refusal the list is reloaded, since the review may have been
 * decided elsewhere or lapsed meanwhile.
 */
export class ResolveIngestionReviewExecutor {
  constructor(
    readonly http: Pick<DocEngineHttpService, "resolveIngestionReview">,
    readonly store: AppStore,
    readonly tracker: Pick<TrackIngestionExecutor, "resume">,
    readonly loadReviews: Pick<LoadIngestionReviewsExecutor, "execute">,
    private readonly notices: Notices,
  ) {}

  /** Continues the load with the chosen corrections, in the order they were chosen. */
  async accept(review: IngestionReview, chosenIds: readonly BackendId[]): Promise<void> {
    if (chosenIds.length === 0) {
      throw new AppError("Revisión sin correcciones", NOTHING_CHOSEN_MESSAGE, 422);
    }
    await this.decide(review, { accept: [...chosenIds] });
    // The job goes on server-side: follow it again so its outcome gets its notice.
    this.tracker.resume(review.uploadId, review.fileName);
    this.notices.info({
      title: "Continuamos con la carga",
      description: `Estamos cargando ${review.fileName}.`,
    });
  }

  /** Cancels the load; the upload is not followed again. */
  async dismiss(review: IngestionReview): Promise<void> {
    await this.decide(review, { dismiss: true });
    this.notices.info({ title: "Carga cancelada", description: `${review.fileName} no se cargó.` });
  }

  private async decide(review: IngestionReview, decision: ReviewDecision): Promise<void> {
    try {
      await this.http.resolveIngestionReview(review.jobId, decision);
    } catch (error) {
      void this.loadReviews.execute();
      throw decisionError(error, DECISION_FAILED_MESSAGE);
    }
    this.store.set(
      ingestionReviewsAtom,
      this.store.get(ingestionReviewsAtom).filter((item) => item.jobId !== review.jobId),
    );
  }
}
