// Counts read in the Spanish number format: "." groups thousands, and only from five
// integer digits on (1500 reads 1500, 12500 reads 12.500).
const COUNT_FORMAT = new Intl.NumberFormat("es", { maximumFractionDigits: 0 });

export function formatCount(value: number): string {
  return COUNT_FORMAT.format(value);
}

/** n in the Spanish format, a space, then the singular noun when n is exactly 1. */
export function countingText(n: number, singular: string, plural: string): string {
  return `${formatCount(n)} ${n === 1 ? singular : plural}`;
}

/**
 * Rounds to the nearest whole number, halves up. The value is first cut to 12 significant
 * digits so that a product such as 0.945 × 100 (94.49999999999999 in binary) still counts
 * as the half it stands for.
 */
export function roundHalfUp(value: number): number {
  return Math.floor(Number(value.toPrecision(12)) + 0.5);
}
