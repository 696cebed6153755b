import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import type { FeedPage } from "../../../core/jobs";
import { notificationsAtom, unreadCountAtom } from "../state/notificationsAtoms";
import { notificationRecord, recordsAMinuteApart } from "../../../core/testing/notificationRecords";
import { MarkNotificationsReadExecutor } from "./MarkNotificationsReadExecutor";
import { SyncNotificationsExecutor } from "./SyncNotificationsExecutor";

interface ListCall {
  since: string | undefined;
  limit: number | undefined;
  answer(page: Partial<FeedPage>): void;
  fail(error: unknown): void;
}

/** A repository whose list answers come from the test, one call at a time. */
function scriptedRepository() {
  const calls: ListCall[] = [];
  const list = vi.fn(
    (since?: string, limit?: number) =>
      new Promise<FeedPage>((resolve, reject) => {
        calls.push({
          since,
          limit,
          answer: (page) => resolve({ items: [], cursor: null, unreadCount: 0, ...page }),
          fail: reject,
        });
      }),
  );
  return { list, calls, markRead: vi.fn(async () => {}), markAllRead: vi.fn(async () => {}) };
}

function setup() {
  const store = createStore();
  const repository = scriptedRepository();
  const sync = new SyncNotificationsExecutor(repository, store);
  return { store, repository, sync };
}

async function started(cursor = "2024-05-01T10:00:05.000Z", items = recordsAMinuteApart(3)) {
  const context = setup();
  const start = context.sync.start();
  context.repository.calls[0]?.answer({ items, cursor, unreadCount: 7 });
  await start;
  return context;
}

describe("SyncNotificationsExecutor", () => {
  it("start loads 30 records without since and fills the feed, the count and the cursor", async () => {
    const { store, repository } = await started();
    expect(repository.calls.map(({ since, limit }) => ({ since, limit }))).toEqual([
      { since: undefined, limit: 30 },
    ]);
    expect(store.get(notificationsAtom).map((record) => record.id)).toEqual(["n-2", "n-1", "n-0"]);
    expect(store.get(unreadCountAtom)).toBe(7);
  });

  it("asks 100 records since the cursor moved back five seconds, then uses the new cursor", async () => {
    const { sync, repository } = await started("2024-05-01T10:00:05.000Z");
    const first = sync.sync();
    expect(repository.calls[1]).toMatchObject({ since: "2024-05-01T10:00:00.000Z", limit: 100 });
    repository.calls[1]?.answer({ cursor: "2024-05-01T10:00:08.250Z" });
    await first;
    const second = sync.sync();
    expect(repository.calls[2]?.since).toBe("2024-05-01T10:00:03.250Z");
    repository.calls[2]?.answer({ cursor: "2024-05-01T10:00:09.000Z" });
    await second;
  });

  it("answers new job states once, oldest first, and merges every returned record", async () => {
    const { sync, repository, store } = await started();
    const known = recordsAMinuteApart(3)[1];
    const newer = notificationRecord({
      id: "n-10",
      resourceId: "job-10",
      updatedAt: "2024-05-01T09:10:00.000Z",
    });
    const older = notificationRecord({
      id: "n-11",
      resourceId: "job-11",
      updatedAt: "2024-05-01T09:05:00.000Z",
    });
    // A second record of job-11's same state (another audience) counts as the same state.
    const twin = { ...older, id: "n-12", scope: "tenant" };

    const pending = sync.sync();
    repository.calls[1]?.answer({
      items: [newer, known!, twin, older],
      cursor: "c1",
      unreadCount: 9,
    });
    expect((await pending).map((record) => record.id)).toEqual(["n-12", "n-10"]);
    expect(store.get(notificationsAtom)).toHaveLength(6);
    expect(store.get(unreadCountAtom)).toBe(9);

    // The overlap of the next request returns them again: nothing is new any more.
    const again = sync.sync();
    repository.calls[2]?.answer({ items: [older, newer, twin], cursor: "c2", unreadCount: 9 });
    expect(await again).toEqual([]);
  });

  it("does not answer a state a live event marked seen, whatever the case of its identifier", async () => {
    const { sync, repository } = await started();
    sync.markSeen("ingestion", "JOB-Ab", "COMPLETED");
    sync.markSeen("ingestion", "", "FAILED");
    const pending = sync.sync();
    repository.calls[1]?.answer({
      items: [
        notificationRecord({
          id: "a",
          type: "ingestion",
          resourceId: "job-ab",
          status: "COMPLETED",
        }),
        notificationRecord({ id: "b", type: "ingestion", resourceId: "job-ab", status: "FAILED" }),
        notificationRecord({ id: "c", type: "ingestion", resourceId: "", status: "FAILED" }),
      ],
      cursor: "c1",
    });
    expect((await pending).map((record) => record.id)).toEqual(["b", "c"]);
  });

  it("shares one request and one answer among callers while a sync runs", async () => {
    const { sync, repository } = await started();
    const callers = [sync.sync(), sync.sync(), sync.sync()];
    expect(repository.list).toHaveBeenCalledTimes(2);
    repository.calls[1]?.answer({
      items: [notificationRecord({ id: "x", resourceId: "job-x" })],
      cursor: "c",
    });
    const [a, b, c] = await Promise.all(callers);
    expect(a?.map((record) => record.id)).toEqual(["x"]);
    expect(b).toBe(a);
    expect(c).toBe(a);
    // Once it ended, the next call makes a new request.
    void sync.sync();
    expect(repository.list).toHaveBeenCalledTimes(3);
  });

  it("without a cursor runs start and answers nothing; a failed start is tried again", async () => {
    const { sync, repository, store } = setup();
    const failed = sync.start();
    repository.calls[0]?.fail(new Error("offline"));
    await expect(failed).rejects.toThrow("offline");

    const pending = sync.sync();
    expect(repository.calls[1]).toMatchObject({ since: undefined, limit: 30 });
    repository.calls[1]?.answer({ items: recordsAMinuteApart(2), cursor: "c", unreadCount: 2 });
    expect(await pending).toEqual([]);
    expect(store.get(notificationsAtom)).toHaveLength(2);
  });

  it("reset forgets everything and drops the answer of a request sent before it", async () => {
    const { sync, repository, store } = await started();
    const pending = sync.sync();
    sync.reset();
    expect(store.get(notificationsAtom)).toEqual([]);
    expect(store.get(unreadCountAtom)).toBe(0);
    repository.calls[1]?.answer({
      items: [notificationRecord({ id: "late" })],
      cursor: "c",
      unreadCount: 4,
    });
    expect(await pending).toEqual([]);
    expect(store.get(notificationsAtom)).toEqual([]);
    expect(store.get(unreadCountAtom)).toBe(0);

    // No cursor any more: the next sync starts over, and the old seen states are gone.
    void sync.sync();
    expect(repository.calls[2]).toMatchObject({ since: undefined, limit: 30 });
  });
});

describe("SyncNotificationsExecutor.reset", () => {
  it("forgets the job states seen before it, from the feed and from live events", async () => {
    const { sync, repository } = await started();
    sync.markSeen("chart_generation", "job-9", "COMPLETED");
    sync.reset();
    const restart = sync.start();
    repository.calls[1]?.answer({ items: [], cursor: "c-1" });
    await restart;

    const next = sync.sync();
    // One state the first start saw, one a live event reported: both are news now.
    repository.calls[2]?.answer({
      items: [
        notificationRecord({ id: "n-9", resourceId: "job-9", status: "COMPLETED" }),
        recordsAMinuteApart(1)[0]!,
      ],
      cursor: "c-2",
    });
    expect((await next).map((record) => record.id)).toEqual(["n-0", "n-9"]);
  });
});

describe("MarkNotificationsReadExecutor", () => {
  function withFeed() {
    const store = createStore();
    const repository = scriptedRepository();
    store.set(notificationsAtom, [
      notificationRecord({ id: "unread/1" }),
      notificationRecord({ id: "read-1", readState: "read" }),
      notificationRecord({ id: "unread-2" }),
    ]);
    store.set(unreadCountAtom, 2);
    return { store, repository, reads: new MarkNotificationsReadExecutor(repository, store) };
  }

  it.each([
    ["a record already read", "read-1"],
    ["a record not in the feed", "missing"],
  ])("one() on %s sends nothing and leaves the count", async (_label, id) => {
    const { store, repository, reads } = withFeed();
    await reads.one(id);
    expect(repository.markRead).not.toHaveBeenCalled();
    expect(store.get(unreadCountAtom)).toBe(2);
  });

  it("one() marks the record at once, then sends it, and keeps the mark when sending fails", async () => {
    const { store, repository, reads } = withFeed();
    repository.markRead.mockRejectedValueOnce(new Error("offline"));
    const pending = reads.one("unread/1");
    expect(store.get(notificationsAtom)[0]?.readState).toBe("read");
    expect(store.get(unreadCountAtom)).toBe(1);
    await expect(pending).rejects.toThrow("offline");
    expect(repository.markRead).toHaveBeenCalledWith("unread/1");
    expect(store.get(notificationsAtom)[0]?.readState).toBe("read");
  });

  it("one() never takes the count below zero", async () => {
    const { store, reads } = withFeed();
    store.set(unreadCountAtom, 0);
    await reads.one("unread-2");
    expect(store.get(unreadCountAtom)).toBe(0);
  });

  it("all() marks every record and zeroes the count before the request answers", async () => {
    const { store, repository, reads } = withFeed();
    repository.markAllRead.mockRejectedValueOnce(new Error("offline"));
    await expect(reads.all()).rejects.toThrow("offline");
    expect(store.get(notificationsAtom).every((record) => record.readState === "read")).toBe(true);
    expect(store.get(unreadCountAtom)).toBe(0);
  });
});
