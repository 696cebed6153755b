/** The tenant's upload limits, as the backend publishes them (same keys as its JSON). */
export interface IngestionLimits {
  /** Largest accepted file in bytes; 0 or less turns the size check off. */
  maxFileBytes: number;
  /** Only shown to the user; the backend enforces it. */
  maxRowsPerSheet: number;
  /** Only shown to the user; the backend enforces it. */
  maxTotalRows: number;
  /** Only shown to the user; the backend enforces it. */
  maxSheets: number;
}

/** What applies until the backend's record has been read. */
export const DEFAULT_INGESTION_LIMITS: Readonly<IngestionLimits> = Object.freeze({
  maxFileBytes: 25 * 1024 * 1024,
  maxRowsPerSheet: 100_000,
  maxTotalRows: 200_000,
  maxSheets: 20,
});

const LIMIT_KEYS = ["maxFileBytes", "maxRowsPerSheet", "maxTotalRows", "maxSheets"] as const;

/**
 * The backend's record over the defaults. A field the backend left out (or sent as
 * something other than a number) keeps its default, so the drop zone never shows a hole
 * and the size check always has a number to compare with.
 */
export function limitsFromAnswer(answer: unknown): IngestionLimits {
  const limits: IngestionLimits = { ...DEFAULT_INGESTION_LIMITS };
  if (typeof answer !== "object" || answer === null) {
    return limits;
  }
  const record = answer as Record<string, unknown>;
  for (const key of LIMIT_KEYS) {
    const value = record[key];
    if (typeof value === "number" && Number.isFinite(value)) {
      limits[key] = value;
    }
  }
  return limits;
}
