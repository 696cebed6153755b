/** Which icon a chart type chip shows; the screens map each key to a drawing. */
export type ChartTypeIcon = "bar" | "line" | "area" | "pie" | "scatter" | "grid";

export interface ChartTypeChip {
  /** The name as the saved chart lists it (a Vega-Lite mark). */
  name: string;
  label: string;
  icon: ChartTypeIcon;
}

const KNOWN: Readonly<Record<string, Omit<ChartTypeChip, "name">>> = {
  bar: { label: "Barras", icon: "bar" },
  line: { label: "Líneas", icon: "line" },
  area: { label: "Área", icon: "area" },
  arc: { label: "Torta", icon: "pie" },
  point: { label: "Dispersión", icon: "scatter" },
  rect: { label: "Mapa de calor", icon: "grid" },
};

/** How a chart type is shown; a mark without a label of its own shows its name. */
export function chartTypeChip(name: string): ChartTypeChip {
  // `Object.hasOwn` keeps names such as "constructor" from reading the prototype.
  const known = Object.hasOwn(KNOWN, name) ? KNOWN[name] : undefined;
  return { name, ...(known ?? { label: name, icon: "bar" }) };
}

/** One chip per distinct chart type, in the order the types first appear. */
export function chartTypeChips(chartTypes: readonly string[]): ChartTypeChip[] {
  return [...new Set(chartTypes)].map(chartTypeChip);
}
