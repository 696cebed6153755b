/** The formula of one column, written with a live check; open while a target is set. */
export function FormulaDialog() {
  return null;
}
