import type { Notices } from "../notices/notices";

export type ShownNotice = [state: string, title: string, description: string | undefined];

/** Notices that only record what was raised, as [state, title, description]; for tests. */
export function recordingNotices() {
  const shown: ShownNotice[] = [];
  const record =
    (state: string) =>
    ({ title, description }: { title: string; description?: string }) => {
      shown.push([state, title, description]);
    };
  const notices: Notices = {
    success: record("success"),
    error: record("error"),
    warning: record("warning"),
    info: record("info"),
    pending: (work) => work,
  };
  return { notices, shown };
}
