/**
 * A formula's first fault, with the Spanish text shown to the user. The checker stops at the
 * first one: there is no recovery and no list of errors per formula.
 */
export class FormulaError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "FormulaError";
  }
}
