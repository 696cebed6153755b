import { apiClient as sharedClient, pathSegment, type ApiClient } from "../../../core/api";
import { mapServerError } from "../../../core/errors";
import type { FeedPage, NotificationRecord } from "../../../core/jobs";

interface FeedAnswer {
  items?: NotificationRecord[] | null;
  cursor?: string | null;
  unreadCount?: number | null;
}

/** The user's notifications feed on the backend, their own and their organisation's. */
export class NotificationsRepository {
  constructor(private readonly client: ApiClient = sharedClient) {}

  /** A page of the feed: the newest records, or with `since` what changed from then on. */
  async list(since?: string, limit?: number): Promise<FeedPage> {
    try {
      const answer = await this.client.get<FeedAnswer | null>("/notifications", { since, limit });
      return {
        items: Array.isArray(answer?.items) ? answer.items : [],
        cursor: typeof answer?.cursor === "string" ? answer.cursor : null,
        unreadCount: typeof answer?.unreadCount === "number" ? answer.unreadCount : 0,
      };
    } catch (error) {
      throw mapServerError(error);
    }
  }

  async markRead(id: string): Promise<void> {
    try {
      await this.client.post(`/notifications/${pathSegment(id)}/read`);
    } catch (error) {
      throw mapServerError(error);
    }
  }

  async markAllRead(): Promise<void> {
    try {
      await this.client.post("/notifications/read-all");
    } catch (error) {
      throw mapServerError(error);
    }
  }
}
