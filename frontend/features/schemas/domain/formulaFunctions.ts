import type { FormulaFunction, FormulaType } from "./schemaModel";

/** A function as the parser uses it, whether from the catalogue or accepted unverified. */
export interface KnownFunction {
  /** Excel's English name, written into the normalised text. */
  canonical: string;
  minArgs: number;
  /** Negative for no upper bound. */
  maxArgs: number;
  returns: FormulaType;
}

export type FunctionTable = ReadonlyMap<string, KnownFunction>;

const ACCENTS: Record<string, string> = { Á: "A", É: "E", Í: "I", Ó: "O", Ú: "U", Ü: "U" };

/** Users type SI, si or Sí alike; Ñ and other letters stay, as Excel's names keep them. */
export function normalizeFunctionName(name: string): string {
  return name
    .trim()
    .toUpperCase()
    .replace(/[ÁÉÍÓÚÜ]/g, (letter) => ACCENTS[letter] ?? letter);
}

// The catalogue is loaded once and then held, so its table is built once per list.
const tables = new WeakMap<readonly FormulaFunction[], FunctionTable>();

/**
 * Every name and alias of the catalogue, normalised, in catalogue order (a later key of the
 * same text replaces an earlier one). Entries come from the backend: one without a name is
 * left out, and missing bounds or result word read as "no bound" and "any".
 */
export function functionTable(catalog: readonly FormulaFunction[]): FunctionTable {
  const cached = tables.get(catalog);
  if (cached !== undefined) {
    return cached;
  }
  const table = new Map<string, KnownFunction>();
  for (const entry of catalog) {
    if (typeof entry?.name !== "string" || entry.name.trim() === "") {
      continue;
    }
    const known: KnownFunction = {
      canonical: entry.name.trim().toUpperCase(),
      minArgs: Number.isFinite(entry.minArgs) ? entry.minArgs : 0,
      maxArgs: Number.isFinite(entry.maxArgs) ? entry.maxArgs : -1,
      returns: typeof entry.returns === "string" ? entry.returns.trim().toLowerCase() : "any",
    };
    const aliases = Array.isArray(entry.aliases) ? entry.aliases : [];
    for (const name of [entry.name, ...aliases]) {
      if (typeof name === "string") {
        table.set(normalizeFunctionName(name), known);
      }
    }
  }
  tables.set(catalog, table);
  return table;
}
