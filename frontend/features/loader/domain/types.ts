/** One upload this interface follows until its ingestion job ends or waits for a review. */
export interface TrackedUpload {
  uploadId: string;
  /** As the user picked it; every notice names it. */
  fileName: string;
  /** The last `JobStatus` accepted for it. */
  status: string;
}

/** Identifiers the backend may send as numbers or texts; kept as they came. */
export type BackendId = string | number;

/** One proposed way to fill a missing field. */
export interface ReviewOption {
  id: BackendId;
  /** "column", "constant", "period", "formula", "concat", "relation", "omit", or other. */
  kind: string;
  entity: string;
  targetField: string;
  /** Problem identifiers (from the review's `errors`) that this option resolves. */
  resolves: string[];
  recommended: boolean;
  explanation?: string;
  preview: string[];
}

/** A problem for which no option could be proposed. */
export interface UnresolvedProblem {
  field: string;
  reason: string;
}

/** An ingestion job stopped in "NEEDS_REVIEW", with the corrections the backend offers. */
export interface IngestionReview {
  jobId: BackendId;
  uploadId: string;
  fileName: string;
  /** ISO 8601. */
  expiresAt: string;
  canDecide: boolean;
  options: ReviewOption[];
  unresolved: UnresolvedProblem[];
  errors: string[];
}

/** Values of a field of one entity found in a key field of another. */
export interface LinkSuggestion {
  id: BackendId;
  sourceEntity: string;
  sourceField: string;
  targetEntity: string;
  targetField: string;
  /** 0 to 1, as the backend computes it. */
  coverage: number;
  matched: number;
  total: number;
  samples: string[];
  canDecide: boolean;
}
