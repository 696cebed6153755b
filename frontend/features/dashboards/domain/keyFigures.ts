// How a key figure reads: Colombian Spanish numbers ("." between thousands, "," before
// decimals), as the dashboards' figures are given in.

const VALUE = new Intl.NumberFormat("es-CO", { maximumFractionDigits: 2 });
const TREND = new Intl.NumberFormat("es-CO", { maximumFractionDigits: 1 });

export const NO_VALUE = "—";

/** The figure's value with its unit: "$12.345,68", "12,5%", "0"; "—" when there is none. */
export function formatKeyFigure(value: number | null | undefined, format?: string): string {
  if (value === null || value === undefined || Number.isNaN(value)) {
    return NO_VALUE;
  }
  const number = VALUE.format(value);
  if (format === "currency") return `$${number}`;
  if (format === "percent") return `${number}%`;
  return number;
}

export type TrendDirection = "up" | "down" | "flat";

export interface TrendLook {
  direction: TrendDirection;
  tone: "green" | "red" | "grey";
  /** The size of the change, without sign: the arrow carries it. */
  text: string;
}

export function trendLook(trend: number): TrendLook {
  const text = `${TREND.format(Math.abs(trend))}%`;
  if (trend > 0) return { direction: "up", tone: "green", text };
  if (trend < 0) return { direction: "down", tone: "red", text };
  return { direction: "flat", tone: "grey", text };
}

// Inter's tabular digits are about 0.6 em wide; a little more keeps "$" and the
// separators inside too. The trend beside the value ("↗ 12,3%") takes about 5 rem.
const EM_PER_CHARACTER = 0.62;
const LARGEST_FIGURE_REM = 1.875;
const TREND_REM = 5;

/**
 * The size of a figure's text that fits its card on one line, beside its trend when it
 * has one: the large size while it fits, smaller for long figures, so "$5.264.012,16"
 * never reaches the card's edge in a narrow window. A CSS length over the card's inline
 * size (the card is a size container).
 */
export function keyFigureFontSize(text: string, withTrend: boolean): string {
  const characters = Math.max(1, [...text].length);
  const room = withTrend ? `100cqi - ${TREND_REM}rem` : "100cqi";
  return `min(${LARGEST_FIGURE_REM}rem, calc((${room}) / ${(characters * EM_PER_CHARACTER).toFixed(2)}))`;
}
