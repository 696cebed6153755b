/**
 * How deep a formula may nest: how many parentheses, a group's or a function call's, may be
 * open at once. Excel itself allows 64 levels of nested functions, and no formula a person
 * writes comes near; the bound keeps the recursive check far from the end of the stack. The
 * stand-in's formula parser holds the same limit with the same message
 * (devserver/formula/formula_nesting.h).
 */
export const FORMULA_NESTING_LIMIT = 64;

export const FORMULA_NESTING_MESSAGE = `la fórmula anida más de ${FORMULA_NESTING_LIMIT} niveles de paréntesis y funciones; simplifícala`;
