import type { NotificationRecord } from "../../../core/jobs";

/** How long a burst of live events is waited out before the feed is refreshed once. */
export const FEED_REFRESH_DELAY_MS = 800;

/**
 * The feed refresh that live-event handlers ask for. Each request restarts the wait, so a
 * burst of events costs one request. The records the refresh returns are job states no
 * event announced (an event missed in a short silence of the stream, a job of someone else
 * in the organisation): they go to `handle`, as a polling pass's do, since the sync has
 * just marked them as seen and nothing else would ever act on them.
 */
export class DebouncedFeedRefresh {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly feed: { sync(): Promise<NotificationRecord[]> },
    private readonly handle: (records: NotificationRecord[]) => Promise<void>,
    private readonly delayMs = FEED_REFRESH_DELAY_MS,
  ) {}

  request(): void {
    this.cancel();
    this.timer = setTimeout(() => {
      this.timer = null;
      this.feed
        .sync()
        .then((records) => this.handle(records))
        .catch((error: unknown) => {
          console.error("[notifications] could not refresh the feed", error);
        });
    }, this.delayMs);
  }

  cancel(): void {
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
  }
}
