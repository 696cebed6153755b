import {
  conflicts,
  defaultSelection,
  expiresIn,
  kindLabel,
  optionTarget,
  remainingErrors,
} from "./reviewRules";
import type { BackendId, IngestionReview, ReviewOption } from "./types";

/** The review rules behind the review cards; pure, kept together for the registry. */
export class IngestionReviewService {
  kindLabel(option: ReviewOption): string {
    return kindLabel(option);
  }

  target(option: ReviewOption): string {
    return optionTarget(option);
  }

  defaultSelection(review: IngestionReview): BackendId[] {
    return defaultSelection(review);
  }

  conflicts(review: IngestionReview, chosenIds: readonly BackendId[]): Set<BackendId> {
    return conflicts(review, chosenIds);
  }

  remainingErrors(review: IngestionReview, chosenIds: readonly BackendId[]): string[] {
    return remainingErrors(review, chosenIds);
  }

  expiresIn(review: IngestionReview, now: Date = new Date()): string {
    return expiresIn(review, now);
  }
}
