import { useAtomValue } from "jotai";
import { useEffect } from "react";
import { ingestionReviewsAtom } from "../state/loaderAtoms";
import { IngestionReviewCard } from "./IngestionReviewCard";
import { useLoaderExecutors } from "./useLoaderExecutors";

/** The jobs waiting for the user's decision; nothing at all while there are none. */
export function IngestionReviewsPanel() {
  const { loadIngestionReviewsExecutor } = useLoaderExecutors();
  const reviews = useAtomValue(ingestionReviewsAtom);

  useEffect(() => {
    void loadIngestionReviewsExecutor.execute();
  }, [loadIngestionReviewsExecutor]);

  if (reviews.length === 0) {
    return null;
  }
  return (
    <section className="space-y-3">
      <h2 className="text-sm font-semibold text-white">Necesitan tu revisión</h2>
      {reviews.map((review) => (
        <IngestionReviewCard key={String(review.jobId)} review={review} />
      ))}
    </section>
  );
}
