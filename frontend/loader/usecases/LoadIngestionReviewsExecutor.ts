import type { AppStore } from "../../core/state";
import type { DocEngineHttpService } from "../api/DocEngineHttpService";
import type { IngestionReview } from "../domain/types";
import { ingestionReviewsAtom } from "../loaderAtoms";
import { consoleLogger, type Logger } from "./logger";

/** Reads the jobs waiting for a decision; one read at a time, shared by every caller. */
export class LoadIngestionReviewsExecutor {
  readonly http: Pick<DocEngineHttpService, "listIngestionReviews">;
  readonly store: AppStore;
  private loading: Promise<readonly IngestionReview[]> | null = null;
  private readonly logger: Logger;

  constructor(
    http: Pick<DocEngineHttpService, "listIngestionReviews">,
    store: AppStore,
    logger: Logger = consoleLogger,
  ) {
    this.http = http;
    this.store = store;
    this.logger = logger;
  }

  /** The pending reviews; on failure the list held so far. Never rejects. */
  execute(): Promise<readonly IngestionReview[]> {
    if (this.loading === null) {
      this.loading = this.load().finally(() => {
        this.loading = null;
      });
    }
    return this.loading;
  }

  clear(): void {
    this.store.set(ingestionReviewsAtom, []);
  }

  private async load(): Promise<readonly IngestionReview[]> {
    try {
      const reviews = await this.http.listIngestionReviews();
      this.store.set(ingestionReviewsAtom, reviews);
      return reviews;
    } catch (error) {
      this.logger.warn("[ingesta] no se pudieron cargar las revisiones", error);
      return this.store.get(ingestionReviewsAtom);
    }
  }
}
