/** Notification types the backend sends today; the feed keeps any other value as it came. */
export const NotificationType = {
  INGESTION: "ingestion",
  CHART_GENERATION: "chart_generation",
  SCHEMA_PROPOSAL: "schema_proposal",
  LOADER_TEMPLATE: "loader_template",
} as const;
export type NotificationType = (typeof NotificationType)[keyof typeof NotificationType];

/** One notification of the backend's feed, as the list request answers it. */
export interface NotificationRecord {
  id: string;
  /** Usually a `NotificationType`; kept as text so an unknown type still shows. */
  type: string;
  /** A job status: the state of the job this notification reports. */
  status: string;
  title: string;
  message?: string;
  /** "tenant" for the whole organisation; anything else means the user's own. */
  scope: string;
  /** "read" or "unread". */
  readState: string;
  resourceId: string;
  actorUserId: string;
  payload: Record<string, unknown>;
  updatedAt: string;
  startedAt?: string;
  finishedAt?: string;
}

/** One answer of the list request. */
export interface FeedPage {
  items: NotificationRecord[];
  /** Where the next incremental request starts; null when the backend gave none. */
  cursor: string | null;
  /** The user's unread notifications, counted by the server. */
  unreadCount: number;
}
