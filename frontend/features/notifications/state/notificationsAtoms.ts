import { userScopedAtom } from "../../../core/state";
import type { NotificationRecord } from "../../../core/jobs";

/** The newest part of the feed, newest first; the bell's panel shows it. */
export const notificationsAtom = userScopedAtom<NotificationRecord[]>([]);

/** The user's unread notifications as the server last counted them, less local marks. */
export const unreadCountAtom = userScopedAtom(0);
