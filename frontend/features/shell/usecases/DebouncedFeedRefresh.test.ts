import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { notificationRecord } from "../../../core/testing/notificationRecords";
import { DebouncedFeedRefresh } from "./DebouncedFeedRefresh";

const nothingToHandle = async () => {};

describe("DebouncedFeedRefresh", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("waits 800 ms after the last request of a burst, syncs once and hands on what it brought", async () => {
    const records = [notificationRecord({ id: "n-1" }), notificationRecord({ id: "n-2" })];
    const feed = { sync: vi.fn(async () => records) };
    const handle = vi.fn(nothingToHandle);
    const refresh = new DebouncedFeedRefresh(feed, handle);
    refresh.request();
    await vi.advanceTimersByTimeAsync(500);
    refresh.request();
    refresh.request();
    await vi.advanceTimersByTimeAsync(799);
    expect(feed.sync).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(feed.sync).toHaveBeenCalledTimes(1);
    expect(handle.mock.calls).toEqual([[records]]);
  });

  it("logs a failed refresh, and cancel drops a pending one", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const feed = { sync: vi.fn(async () => Promise.reject(new Error("offline"))) };
    const handle = vi.fn(nothingToHandle);
    const refresh = new DebouncedFeedRefresh(feed, handle);
    refresh.request();
    await vi.advanceTimersByTimeAsync(800);
    expect(handle).not.toHaveBeenCalled();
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
