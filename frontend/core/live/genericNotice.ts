import { JobStatus } from "../jobs";
import type { NotificationRecord } from "../jobs";
import type { Notices } from "../notices";

/**
 * The notice for a job state that no screen announces: the record's own title and message,
 * as an error when the job failed, a warning when it waits for the user, else a success.
 */
export function showGenericNotice(record: NotificationRecord, notices: Notices): void {
  const notice = { title: record.title, description: record.message };
  if (record.status === JobStatus.FAILED) {
    notices.error(notice);
  } else if (record.status === JobStatus.NEEDS_REVIEW) {
    notices.warning(notice);
  } else {
    notices.success(notice);
  }
}
