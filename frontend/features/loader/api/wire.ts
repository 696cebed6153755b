import type {
  BackendId,
  IngestionReview,
  LinkSuggestion,
  ReviewOption,
  UnresolvedProblem,
} from "../domain/types";

// Readers for the document engine's answers. The screens index lists and join texts, so a
// field the backend left out becomes an empty list, text or zero here rather than a crash
// in a card; values of the wrong kind count as absent.

type Fields = Record<string, unknown>;

function fieldsOf(value: unknown): Fields {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Fields)
    : {};
}

function text(value: unknown): string {
  if (typeof value === "string") return value;
  return typeof value === "number" && Number.isFinite(value) ? String(value) : "";
}

function id(value: unknown): BackendId {
  return typeof value === "number" && Number.isFinite(value) ? value : text(value);
}

function count(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

function list(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function texts(value: unknown): string[] {
  return list(value).map(text);
}

/** The `items` of a list answer; an absent list is empty. */
export function itemsOf(answer: unknown): unknown[] {
  return list(fieldsOf(answer).items);
}

export function reviewOptionOf(value: unknown): ReviewOption {
  const f = fieldsOf(value);
  const option: ReviewOption = {
    id: id(f.id),
    kind: text(f.kind),
    entity: text(f.entity),
    targetField: text(f.targetField),
    resolves: texts(f.resolves),
    recommended: f.recommended === true,
    preview: texts(f.preview),
  };
  if (typeof f.explanation === "string") {
    option.explanation = f.explanation;
  }
  return option;
}

function unresolvedOf(value: unknown): UnresolvedProblem {
  const f = fieldsOf(value);
  return { field: text(f.field), reason: text(f.reason) };
}

export function reviewOf(value: unknown): IngestionReview {
  const f = fieldsOf(value);
  return {
    jobId: id(f.jobId),
    uploadId: text(f.uploadId),
    fileName: text(f.fileName),
    expiresAt: text(f.expiresAt),
    canDecide: f.canDecide === true,
    options: list(f.options).map(reviewOptionOf),
    unresolved: list(f.unresolved).map(unresolvedOf),
    errors: texts(f.errors),
  };
}

export function linkSuggestionOf(value: unknown): LinkSuggestion {
  const f = fieldsOf(value);
  return {
    id: id(f.id),
    sourceEntity: text(f.sourceEntity),
    sourceField: text(f.sourceField),
    targetEntity: text(f.targetEntity),
    targetField: text(f.targetField),
    coverage: count(f.coverage),
    matched: count(f.matched),
    total: count(f.total),
    samples: texts(f.samples),
    canDecide: f.canDecide === true,
  };
}

/** Presigned answer: either field may be missing; the pipeline decides what that means. */
export function presignedOf(answer: unknown): { url: string; uploadId: string } {
  const f = fieldsOf(answer);
  return { url: text(f.url), uploadId: text(f.uploadId) };
}

export function uploadStatusOf(answer: unknown): { status: string; message?: string } {
  const f = fieldsOf(answer);
  const status = { status: text(f.status) };
  return typeof f.message === "string" ? { ...status, message: f.message } : status;
}

export function linkResultOf(answer: unknown): { linked: number; pending: number } {
  const f = fieldsOf(answer);
  return { linked: count(f.linked), pending: count(f.pending) };
}
