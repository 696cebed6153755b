/**
 * The message of an error-like value: anything with a text `message`. DOMException counts
 * too, which is not an `Error` in every engine (jsdom's, for one), yet is what an aborted
 * upload fails with.
 */
export function errorMessageOf(failure: unknown): string | undefined {
  if (typeof failure === "object" && failure !== null && "message" in failure) {
    const message = (failure as { message: unknown }).message;
    return typeof message === "string" ? message : undefined;
  }
  return undefined;
}

/** The error's name, or the type of the thrown value when it has none. */
export function errorNameOf(failure: unknown): string {
  if (typeof failure === "object" && failure !== null && "name" in failure) {
    const name = (failure as { name: unknown }).name;
    if (typeof name === "string") return name;
  }
  return typeof failure;
}

/** What a screen shows for a failure: its message, or the fixed text when it has none. */
export function userMessageOf(failure: unknown, fallback: string): string {
  const message = errorMessageOf(failure);
  return message !== undefined && message !== "" ? message : fallback;
}
