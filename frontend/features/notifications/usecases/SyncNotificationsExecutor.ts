import { singleFlight } from "../../../core/async";
import type { NotificationRecord } from "../../../core/jobs";
import type { AppStore } from "../../../core/state";
import type { NotificationsRepository } from "../api/NotificationsRepository";
import {
  mergeRecords,
  oldestFirst,
  seenKey,
  seenKeyOf,
  sinceFor,
} from "../domain/notificationFeed";
import { notificationsAtom, unreadCountAtom } from "../state/notificationsAtoms";

/** Records asked for when the feed starts. */
export const START_LIMIT = 30;
/** Records asked for by one incremental request. */
export const SYNC_LIMIT = 100;

/**
 * Keeps the local feed in step with the backend and remembers which job states were already
 * acted on (the seen set), so that a state announced by a live event and then returned by
 * the feed, or returned by two overlapping requests, is handled once.
 *
 * `reset()` starts a new epoch: answers of requests sent before it are dropped, so a feed
 * load still under way at sign-out cannot bring the previous user's records back.
 */
export class SyncNotificationsExecutor {
  private cursor: string | null = null;
  private readonly seen = new Set<string>();
  private readonly running = singleFlight(() => this.runSync());
  private readonly starting = singleFlight(() => this.load());
  private epoch = 0;

  constructor(
    private readonly repository: Pick<NotificationsRepository, "list">,
    private readonly store: AppStore,
  ) {}

  /** Loads the newest records and replaces the local feed; every state they report is seen. */
  start(): Promise<void> {
    return this.starting();
  }

  /** Forgets the feed, the cursor and the seen states (at sign-out). */
  reset(): void {
    this.epoch += 1;
    this.cursor = null;
    this.seen.clear();
    this.running.forget();
    this.starting.forget();
    this.store.set(notificationsAtom, []);
    this.store.set(unreadCountAtom, 0);
  }

  markSeen(type: string, resourceId: string | undefined, status: string | undefined): void {
    if (resourceId === undefined || resourceId === "") {
      return;
    }
    this.seen.add(seenKey(type, resourceId, status ?? ""));
  }

  /**
   * Fetches what changed since the cursor and answers the records whose job state had not
   * been seen, oldest first. One run at a time: callers meanwhile share its answer.
   */
  sync(): Promise<NotificationRecord[]> {
    return this.running();
  }

  private async load(): Promise<void> {
    const epoch = this.epoch;
    const page = await this.repository.list(undefined, START_LIMIT);
    if (epoch !== this.epoch) {
      return;
    }
    for (const record of page.items) {
      this.seen.add(seenKeyOf(record));
    }
    this.cursor = page.cursor;
    this.store.set(notificationsAtom, mergeRecords([], page.items));
    this.store.set(unreadCountAtom, page.unreadCount);
  }

  private async runSync(): Promise<NotificationRecord[]> {
    if (this.cursor === null) {
      await this.start();
      return [];
    }
    const epoch = this.epoch;
    const page = await this.repository.list(sinceFor(this.cursor), SYNC_LIMIT);
    if (epoch !== this.epoch) {
      return [];
    }
    this.cursor = page.cursor;
    this.store.set(notificationsAtom, mergeRecords(this.store.get(notificationsAtom), page.items));
    this.store.set(unreadCountAtom, page.unreadCount);

    const fresh: NotificationRecord[] = [];
    for (const record of oldestFirst(page.items)) {
      const key = seenKeyOf(record);
      // Checked one by one, so two records of one job state in a page count once.
      if (!this.seen.has(key)) {
        this.seen.add(key);
        fresh.push(record);
      }
    }
    return fresh;
  }
}
