import { AppError, DomainError, UnexpectedError, type ClientError } from "./clientErrors";

/** What the backend sends for a failed request; every field is optional. */
export interface ServerErrorBody {
  status?: number | null;
  title?: string | null;
  message?: string | null;
  field?: string | null;
}

function fieldOf(value: unknown, key: keyof ServerErrorBody): unknown {
  if ((typeof value !== "object" && typeof value !== "function") || value === null) {
    return undefined;
  }
  return (value as Record<string, unknown>)[key];
}

function textOr(raw: unknown, fallback: string): string {
  return raw === undefined || raw === null ? fallback : String(raw);
}

function statusOr(raw: unknown, fallback: number): number {
  if (raw === undefined || raw === null) {
    return fallback;
  }
  const status = typeof raw === "number" ? raw : Number(raw);
  return Number.isFinite(status) ? status : fallback;
}

/**
 * Turns any error-like value (a parsed error body, an error thrown by a lower layer, a
 * network failure) into one of the family. It reads fields rather than types, so mapping an
 * already mapped error keeps its kind and status, and a plain error keeps its message.
 * Defaults apply only to absent or null fields: an empty message stays empty.
 */
export function mapServerError(value: unknown): ClientError {
  const status = statusOr(fieldOf(value, "status"), 500);
  const title = textOr(fieldOf(value, "title"), "Internal Server Error");
  const message = textOr(fieldOf(value, "message"), "An unexpected error occurred");
  const rawField = fieldOf(value, "field");
  const field = rawField === undefined || rawField === null ? undefined : String(rawField);

  if (status === 422 || (field !== undefined && field !== "")) {
    return new DomainError(title, message, status, field);
  }
  if (status >= 400 && status <= 499) {
    return new AppError(title, message, status);
  }
  return new UnexpectedError(message, status);
}
