import type { IngestionReview, LinkSuggestion, ReviewOption } from "../domain/types";

export function option(fields: Partial<ReviewOption> & Pick<ReviewOption, "id">): ReviewOption {
  return {
    kind: "column",
    entity: "Ventas",
    targetField: "Precio",
    resolves: [],
    recommended: false,
    preview: [],
    ...fields,
  };
}

export function review(fields: Partial<IngestionReview> = {}): IngestionReview {
  return {
    jobId: "job-1",
    uploadId: "up-1",
    fileName: "ventas.xlsx",
    expiresAt: "2030-01-01T00:00:00Z",
    canDecide: true,
    options: [],
    unresolved: [],
    errors: [],
    ...fields,
  };
}

export function suggestion(fields: Partial<LinkSuggestion> = {}): LinkSuggestion {
  return {
    id: "s-1",
    sourceEntity: "Ventas",
    sourceField: "cliente_id",
    targetEntity: "Clientes",
    targetField: "id",
    coverage: 0.94,
    matched: 940,
    total: 1000,
    samples: [],
    canDecide: true,
    ...fields,
  };
}
