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
