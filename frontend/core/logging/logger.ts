/**
 * The developer console lines the interface writes (English, with their bracketed area tag).
 * Use cases and services take one so that tests pass a recorder instead of the console.
 */
export type Logger = Pick<Console, "log" | "info" | "warn" | "error">;

export const consoleLogger: Logger = console;
