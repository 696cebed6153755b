// Readers for live-event payloads, which arrive as JSON of any shape: a handler takes the
// fields it knows and treats anything else as absent.

export type PayloadObject = Readonly<Record<string, unknown>>;

const EMPTY: PayloadObject = Object.freeze({});

/** The value as an object, or an empty one when it is not a JSON object. */
export function objectOf(value: unknown): PayloadObject {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as PayloadObject)
    : EMPTY;
}

export function isPayloadObject(value: unknown): value is PayloadObject {
  return objectOf(value) !== EMPTY;
}

/** A text field; identifiers sent as numbers are read as their text. */
export function textOf(value: unknown): string | undefined {
  if (typeof value === "string") {
    return value;
  }
  return typeof value === "number" && Number.isFinite(value) ? String(value) : undefined;
}
