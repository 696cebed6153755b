import type { AppStore } from "../../../core/state";
import type { NotificationsRepository } from "../api/NotificationsRepository";
import { notificationsAtom, unreadCountAtom } from "../state/notificationsAtoms";

/**
 * Read marks. The local feed changes at once and the request follows; a failed request
 * rejects but leaves the local mark, so the panel never flickers back to unread.
 */
export class MarkNotificationsReadExecutor {
  constructor(
    private readonly repository: Pick<NotificationsRepository, "markRead" | "markAllRead">,
    private readonly store: AppStore,
  ) {}

  /** Marks one record read; a record not in the feed or already read sends nothing. */
  async one(id: string): Promise<void> {
    const feed = this.store.get(notificationsAtom);
    const record = feed.find((candidate) => candidate.id === id);
    if (record === undefined || record.readState === "read") {
      return;
    }
    this.store.set(
      notificationsAtom,
      feed.map((candidate) =>
        candidate.id === id ? { ...candidate, readState: "read" } : candidate,
      ),
    );
    this.store.set(unreadCountAtom, Math.max(0, this.store.get(unreadCountAtom) - 1));
    await this.repository.markRead(id);
  }

  async all(): Promise<void> {
    this.store.set(
      notificationsAtom,
      this.store.get(notificationsAtom).map((record) => ({ ...record, readState: "read" })),
    );
    this.store.set(unreadCountAtom, 0);
    await this.repository.markAllRead();
  }
}
