/** How long a burst of live events is waited out before the feed is refreshed once. */
export const FEED_REFRESH_DELAY_MS = 800;

/**
 * The feed refresh that live-event handlers ask for. Each request restarts the wait, so a
 * burst of events costs one request. The records the refresh returns are not handled: the
 * events that asked for it were, and the records now count as seen.
 */
export class DebouncedFeedRefresh {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly feed: { sync(): Promise<unknown> },
    private readonly delayMs = FEED_REFRESH_DELAY_MS,
  ) {}

  request(): void {
    this.cancel();
    this.timer = setTimeout(() => {
      this.timer = null;
      this.feed.sync().catch((error: unknown) => {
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
