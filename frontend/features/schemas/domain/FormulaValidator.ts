import { isNumericType } from "./columnTypes";
import { FormulaError } from "./FormulaError";
import { functionTable } from "./formulaFunctions";
import { parseFormula } from "./formulaParser";
import { tokenize } from "./formulaTokens";
import { textField } from "./unchecked";
import type { FormulaCheckResult, FormulaColumn, FormulaFunction } from "./schemaModel";

/**
 * Checks one column's formula against its table's columns and the function catalogue, and
 * gives the normalised text to store. Stateless; one instance serves the whole interface.
 * It never throws: the screens show whatever message comes back.
 */
export class FormulaValidator {
  validate(
    formula: string,
    columns: readonly FormulaColumn[],
    columnName: string,
    catalog: readonly FormulaFunction[] | null,
  ): FormulaCheckResult {
    const unverified = catalog === null;
    try {
      return { isValid: true, ...check(formula, columns, columnName, catalog), unverified };
    } catch (error) {
      const message = textField(error, "message") || "Fórmula inválida";
      return { isValid: false, error: message, refs: [], unverified };
    }
  }
}

function check(
  formula: string,
  columns: readonly FormulaColumn[],
  columnName: string,
  catalog: readonly FormulaFunction[] | null,
) {
  const text = prepare(formula);
  const byKey = new Map(columns.map((column) => [column.name.trim().toLowerCase(), column]));
  const targetKey = columnName.trim().toLowerCase();
  const parsed = parseFormula(tokenize(text), {
    columns: byKey,
    targetKey,
    functions: catalog === null ? null : functionTable(catalog),
  });
  if (parsed.refs.length === 0) {
    throw new FormulaError(
      "la fórmula debe usar al menos una columna de la tabla, por ejemplo {cantidad}",
    );
  }
  const target = byKey.get(targetKey);
  if (
    target !== undefined &&
    isNumericType(target.type) &&
    (parsed.returns === "text" || parsed.returns === "bool")
  ) {
    const yields = parsed.returns === "text" ? "texto" : "verdadero/falso";
    throw new FormulaError(
      `la fórmula devuelve ${yields} pero la columna "${target.name.trim()}" es numérica; cámbiala a string o ajusta la fórmula`,
    );
  }
  return parsed;
}

/** Excel's leading "=" is optional; one is dropped, a second one is a fault of the formula. */
function prepare(formula: string): string {
  let text = formula.trim();
  if (text.startsWith("=")) {
    text = text.slice(1).trim();
  }
  if (text === "") {
    throw new FormulaError("la fórmula está vacía");
  }
  return text;
}
