import { countingText, formatCount, roundHalfUp } from "./spanishNumbers";
import type { LinkSuggestion } from "./types";

export function linkSource(suggestion: Pick<LinkSuggestion, "sourceEntity" | "sourceField">) {
  return `${suggestion.sourceEntity} · ${suggestion.sourceField}`;
}

export function linkTarget(suggestion: Pick<LinkSuggestion, "targetEntity" | "targetField">) {
  return `${suggestion.targetEntity} · ${suggestion.targetField}`;
}

/** "940 de 1000 valores coinciden (94%)". */
export function coverageText(
  suggestion: Pick<LinkSuggestion, "matched" | "total" | "coverage">,
): string {
  const percent = roundHalfUp(suggestion.coverage * 100);
  return (
    `${formatCount(suggestion.matched)} de ` +
    `${countingText(suggestion.total, "valor", "valores")} coinciden (${percent}%)`
  );
}

/** Values of the source not (yet) found in the target; never below 0. */
export function missingCount(suggestion: Pick<LinkSuggestion, "matched" | "total">): number {
  return Math.max(0, suggestion.total - suggestion.matched);
}

/** The line under a card whose source has values the target does not have yet. */
export function missingText(count: number, targetEntity: string): string {
  const values = count === 1 ? "1 valor todavía no está" : `${count} valores todavía no están`;
  return `${values} en ${targetEntity}: se vincularán cuando los cargues.`;
}

/** The success notice of a link: rows linked now and rows that will link on their own. */
export function acceptedMessage(
  suggestion: Pick<LinkSuggestion, "sourceEntity" | "targetEntity" | "targetField">,
  linked: number,
  pending: number,
): string {
  const done =
    `Se vincularon ${countingText(linked, "fila", "filas")} de ` +
    `${suggestion.sourceEntity} con ${suggestion.targetEntity}.`;
  if (pending === 0) {
    return done;
  }
  return (
    `${done} ${countingText(pending, "fila espera", "filas esperan")} a que cargues su ` +
    `${suggestion.targetField}; se vincularán solas.`
  );
}
