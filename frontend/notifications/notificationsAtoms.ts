import { atom } from "jotai";
import type { NotificationRecord } from "../core/jobs";

/** The newest part of the feed, newest first; the bell's panel shows it. */
export const notificationsAtom = atom<NotificationRecord[]>([]);

/** The user's unread notifications as the server last counted them, less local marks. */
export const unreadCountAtom = atom(0);
