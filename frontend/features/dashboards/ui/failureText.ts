import { AppError } from "../../../core/errors";

export const ERROR_TITLE = "Ocurrió un error";

/** The backend's own words when it sent some, else the action's fixed text. */
export function failureText(error: unknown, fallback: string): string {
  return error instanceof AppError && error.message !== "" ? error.message : fallback;
}
