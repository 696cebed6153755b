import { JobStatus } from "../../../core/jobs";

/**
 * Which status may follow which. A status never follows itself, so a repeated report is
 * refused like a backward step; nothing follows "NEEDS_REVIEW", because the job then waits
 * for a decision and is tracked afresh once the user accepts.
 */
export const ALLOWED_TRANSITIONS: Readonly<Record<string, readonly string[]>> = Object.freeze({
  [JobStatus.PENDING]: [
    JobStatus.PROCESSING,
    JobStatus.RETRYING,
    JobStatus.NEEDS_REVIEW,
    JobStatus.COMPLETED,
    JobStatus.FAILED,
  ],
  [JobStatus.PROCESSING]: [
    JobStatus.RETRYING,
    JobStatus.NEEDS_REVIEW,
    JobStatus.COMPLETED,
    JobStatus.FAILED,
  ],
  [JobStatus.RETRYING]: [
    JobStatus.PROCESSING,
    JobStatus.NEEDS_REVIEW,
    JobStatus.COMPLETED,
    JobStatus.FAILED,
  ],
  [JobStatus.NEEDS_REVIEW]: [],
  [JobStatus.COMPLETED]: [],
  [JobStatus.FAILED]: [],
});

export function canTransition(current: string, next: string): boolean {
  return Object.hasOwn(ALLOWED_TRANSITIONS, current)
    ? (ALLOWED_TRANSITIONS[current] ?? []).includes(next)
    : false;
}

/** After these the upload is no longer followed (ended, or waiting for a decision). */
export function endsTracking(status: string): boolean {
  return (
    status === JobStatus.COMPLETED ||
    status === JobStatus.FAILED ||
    status === JobStatus.NEEDS_REVIEW
  );
}
