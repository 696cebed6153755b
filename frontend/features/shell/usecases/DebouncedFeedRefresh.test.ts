import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DebouncedFeedRefresh } from "./DebouncedFeedRefresh";

describe("DebouncedFeedRefresh", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("waits 800 ms after the last request of a burst and syncs once", async () => {
    const feed = { sync: vi.fn(async () => []) };
    const refresh = new DebouncedFeedRefresh(feed);
    refresh.request();
    await vi.advanceTimersByTimeAsync(500);
    refresh.request();
    refresh.request();
    await vi.advanceTimersByTimeAsync(799);
    expect(feed.sync).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(feed.sync).toHaveBeenCalledTimes(1);
  });

  it("logs a failed refresh, and cancel drops a pending one", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const feed = { sync: vi.fn(async () => Promise.reject(new Error("offline"))) };
    const refresh = new DebouncedFeedRefresh(feed);
    refresh.request();
    await vi.advanceTimersByTimeAsync(800);
    expect(error).toHaveBeenCalledWith(
      "[notifications] could not refresh the feed",
      expect.any(Error),
    );
    refresh.request();
    refresh.cancel();
    await vi.advanceTimersByTimeAsync(5000);
    expect(feed.sync).toHaveBeenCalledTimes(1);
  });
});
