import { AppError } from "../../../core/errors";
import { errorMessageOf } from "../domain/errorText";

/**
 * The error a failed decision rejects with: the request's own error, which already carries
 * the message the user should read, or a fixed one when what failed was not an error.
 */
export function decisionError(failure: unknown, fallback: string): unknown {
  return errorMessageOf(failure) !== undefined ? failure : new AppError("Error", fallback, 500);
}
