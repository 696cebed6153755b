import { AppError } from "../../../core/errors";

/** The error's own message when the backend gave one, else the screen's fallback. */
export function messageOr(error: unknown, fallback: string): string {
  return error instanceof AppError && error.message !== "" ? error.message : fallback;
}
