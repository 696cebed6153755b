/** The state of a server-side job, compared as exact upper-case texts. */
export const JobStatus = {
  PENDING: "PENDING",
  PROCESSING: "PROCESSING",
  RETRYING: "RETRYING",
  COMPLETED: "COMPLETED",
  FAILED: "FAILED",
  NEEDS_REVIEW: "NEEDS_REVIEW",
} as const;
export type JobStatus = (typeof JobStatus)[keyof typeof JobStatus];

/** A job in one of these states will not change again. */
export function isFinalStatus(status: string): boolean {
  return status === JobStatus.COMPLETED || status === JobStatus.FAILED;
}
