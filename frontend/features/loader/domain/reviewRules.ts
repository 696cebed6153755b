import type { BackendId, IngestionReview, ReviewOption } from "./types";

const KIND_LABELS: Readonly<Record<string, string>> = Object.freeze({
  column: "Otra columna",
  constant: "Valor fijo",
  period: "Fecha del periodo",
  formula: "Cálculo",
  concat: "Unir columnas",
  relation: "Buscar en otra tabla",
  omit: "No cargar",
  header: "Fila de encabezado",
  new_entity: "Tabla nueva",
});

/** The kind of option that picks a sheet's header row instead of filling a field. */
export const HEADER_KIND = "header";

/** Whether the review asks which row heads a sheet, not how to fill its columns. */
export function isHeaderReview(review: Pick<IngestionReview, "options">): boolean {
  return review.options.some((option) => option.kind === HEADER_KIND);
}

/** The review card's lead and the heading of its options, by what the review asks. */
export function reviewTexts(review: Pick<IngestionReview, "options">): {
  lead: string;
  optionsHeading: string;
} {
  return isHeaderReview(review)
    ? {
        lead: "No está claro qué fila nombra las columnas de tu archivo",
        optionsHeading: "Elige la fila de encabezado",
      }
    : {
        lead: "Detectamos columnas que podemos completar con los datos de tu archivo",
        optionsHeading: "Marca lo que quieres agregar",
      };
}

/** The option's kind in words; a kind this interface does not know shows as it came. */
export function kindLabel(option: Pick<ReviewOption, "kind">): string {
  return Object.hasOwn(KIND_LABELS, option.kind) ? (KIND_LABELS[option.kind] ?? "") : option.kind;
}

export function optionTarget(option: Pick<ReviewOption, "entity" | "targetField">): string {
  return `${option.entity} · ${option.targetField}`;
}

/**
 * The options chosen at first: each recommended option, in order, unless an option chosen
 * before it already resolves one of its problems (two ways to fix one problem would
 * contradict each other).
 */
export function defaultSelection(review: Pick<IngestionReview, "options">): BackendId[] {
  const covered = new Set<string>();
  const chosen: BackendId[] = [];
  for (const option of review.options) {
    if (!option.recommended || option.resolves.some((problem) => covered.has(problem))) {
      continue;
    }
    chosen.push(option.id);
    for (const problem of option.resolves) covered.add(problem);
  }
  return chosen;
}

function clashes(a: ReviewOption, b: ReviewOption): boolean {
  if (a.entity === b.entity && a.targetField === b.targetField) {
    return true;
  }
  return a.resolves.some((problem) => b.resolves.includes(problem));
}

/**
 * Options that can no longer be chosen: each one not chosen that fills the same field as a
 * chosen one, or resolves a problem a chosen one already resolves. Chosen options are never
 * blocked, even when they clash with each other.
 */
export function conflicts(
  review: Pick<IngestionReview, "options">,
  chosenIds: readonly BackendId[],
): Set<BackendId> {
  const chosenSet = new Set(chosenIds);
  const chosen = review.options.filter((option) => chosenSet.has(option.id));
  const blocked = new Set<BackendId>();
  for (const option of review.options) {
    if (!chosenSet.has(option.id) && chosen.some((pick) => clashes(pick, option))) {
      blocked.add(option.id);
    }
  }
  return blocked;
}

/** The review's problems, in order, that no chosen option resolves. */
export function remainingErrors(
  review: Pick<IngestionReview, "options" | "errors">,
  chosenIds: readonly BackendId[],
): string[] {
  const chosenSet = new Set(chosenIds);
  const resolved = new Set(
    review.options.filter((option) => chosenSet.has(option.id)).flatMap((o) => o.resolves),
  );
  return review.errors.filter((problem) => !resolved.has(problem));
}

const HOUR_MS = 3_600_000;

/**
 * How long the review stays open, in hours up to two days and in days beyond. An
 * unreadable date gives an empty text, so the card says nothing rather than something
 * wrong.
 */
export function expiresIn(review: Pick<IngestionReview, "expiresAt">, now: Date = new Date()) {
  const expires = Date.parse(review.expiresAt);
  if (Number.isNaN(expires)) {
    return "";
  }
  const hours = Math.max(0, Math.round((expires - now.getTime()) / HOUR_MS));
  if (hours < 1) {
    return "vence en menos de una hora";
  }
  if (hours < 48) {
    return `vence en ${hours} h`;
  }
  return `vence en ${Math.round(hours / 24)} días`;
}

/** The warning shown while chosen options leave problems unresolved. */
export function problemsLeftText(count: number): string {
  const left = count === 1 ? "queda 1 problema" : `quedan ${count} problemas`;
  return `Con lo elegido ${left} sin resolver. Si continúas, la carga puede fallar.`;
}
