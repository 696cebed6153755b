/** The console lines the template use cases write; tests pass a recorder instead. */
export type Logger = Pick<Console, "info" | "warn" | "error">;

export const consoleLogger: Logger = console;
