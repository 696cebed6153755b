import { listLoader } from "../../../core/async";
import type { AppStore } from "../../../core/state";
import type { DocEngineHttpService } from "../api/DocEngineHttpService";
import type { IngestionReview } from "../domain/types";
import { ingestionReviewsAtom } from "../state/loaderAtoms";
import { consoleLogger, type Logger } from "../../../core/logging";

/** Reads the jobs waiting for a decision; one read at a time, shared by every caller. */
export class LoadIngestionReviewsExecutor {
  /** The pending reviews; on failure the list held so far. Never rejects. */
  readonly execute: () => Promise<readonly IngestionReview[]>;

  constructor(
    readonly http: Pick<DocEngineHttpService, "listIngestionReviews">,
    readonly store: AppStore,
    logger: Logger = consoleLogger,
  ) {
    this.execute = listLoader({
      store,
      cell: ingestionReviewsAtom,
      read: () => http.listIngestionReviews(),
      onFailure: (error) => logger.warn("[ingesta] no se pudieron cargar las revisiones", error),
    });
  }

  clear(): void {
    this.store.set(ingestionReviewsAtom, []);
  }
}
