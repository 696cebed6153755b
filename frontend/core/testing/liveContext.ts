import { vi } from "vitest";
import type { LiveEffectsContext } from "../live";
import { recordingNotices } from "./recordingNotices";

export { recordingNotices };
export type { ShownNotice } from "./recordingNotices";

export function fakeLiveContext(userId: string | number | null = "u-1") {
  const { notices, shown } = recordingNotices();
  const context = {
    markSeen: vi.fn<LiveEffectsContext["markSeen"]>(),
    refreshFeedSoon: vi.fn<LiveEffectsContext["refreshFeedSoon"]>(),
    notices,
    currentUserId: () => userId,
  };
  return { context, shown };
}
