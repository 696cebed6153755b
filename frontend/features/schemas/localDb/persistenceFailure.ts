import { LocalPersistenceError } from "../../../core/errors";

/** The thrown value's own message when it carries a non-empty one. */
function messageOf(error: unknown): string | undefined {
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === "string" && message !== "" ? message : undefined;
}

/**
 * Runs one database operation, turning whatever it throws into a `LocalPersistenceError`
 * with the underlying message, or `fallback` when the failure says nothing.
 */
export async function persisting<T>(fallback: string, work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (error) {
    throw new LocalPersistenceError(messageOf(error) ?? fallback);
  }
}
