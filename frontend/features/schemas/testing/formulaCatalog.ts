import type { FormulaFunction } from "../domain/schemaModel";

function fn(
  name: string,
  aliases: string[],
  returns: string,
  minArgs: number,
  maxArgs: number,
): FormulaFunction {
  return { name, aliases, category: "test", returns, minArgs, maxArgs, description: "" };
}

/** A small catalogue shaped like the backend's, with Spanish aliases. */
export const catalog: FormulaFunction[] = [
  fn("IF", ["SI"], "any", 2, 3),
  fn("IFERROR", ["SI.ERROR"], "any", 2, 2),
  fn("SUM", ["SUMA"], "number", 1, -1),
  fn("ROUND", ["REDONDEAR"], "number", 2, 2),
  fn("CONCAT", ["CONCATENAR"], "text", 1, -1),
  fn("LEFT", ["IZQUIERDA"], " Text ", 1, 2),
  fn("CHOOSE", ["ELEGIR"], "any", 2, -1),
  fn("TODAY", ["HOY"], "date", 0, 0),
  fn("YEAR", ["AÑO"], "number", 1, 1),
  fn("AND", ["Y"], "bool", 1, -1),
  fn("STDEV.S", ["DESVEST.M"], "number", 1, -1),
];
