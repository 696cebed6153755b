/**
 * The error family every repository and use case throws. Callers tell failures apart with
 * `instanceof` and read `status` (401 means the session is no longer accepted) and show
 * `message` to the user.
 *
 * Each constructor resets the prototype to `new.target`'s: native classes already do this
 * when the compiler keeps `class` syntax, but the explicit reset keeps `instanceof` working
 * even if a tool down-levels the code, since subclassing the built-in Error loses the
 * subclass prototype under ES5 emit.
 */
export class ClientError extends Error {
  readonly title: string;
  readonly status: number;

  constructor(title: string, message: string, status: number) {
    super(message);
    Object.setPrototypeOf(this, new.target.prototype);
    this.name = "ClientError";
    this.title = title;
    this.status = status;
  }
}

export class UnexpectedError extends ClientError {
  constructor(message = "An unexpected error occurred", status = 500) {
    super("Internal Server Error", message, status);
    this.name = "UnexpectedError";
  }
}

export class AppError extends ClientError {
  constructor(title: string, message: string, status: number) {
    super(title, message, status);
    this.name = "AppError";
  }
}

export class DomainError extends ClientError {
  /** The input field the server blamed, when it named one. */
  readonly field: string | undefined;

  constructor(title: string, message: string, status: number, field?: string) {
    super(title, message, status);
    this.name = "DomainError";
    this.field = field;
  }
}

export class LocalPersistenceError extends ClientError {
  constructor(message = "The data could not be saved locally", status = 500) {
    super("Local Persistence Error", message, status);
    this.name = "LocalPersistenceError";
  }
}

/** True when `value` belongs to the family and carries the given status. */
export function hasStatus(value: unknown, status: number): value is ClientError {
  return value instanceof ClientError && value.status === status;
}
