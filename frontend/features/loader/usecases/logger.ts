/** The console lines a use case writes; tests pass a recorder instead of the console. */
export type Logger = Pick<Console, "log" | "info" | "warn" | "error">;

export const consoleLogger: Logger = console;
