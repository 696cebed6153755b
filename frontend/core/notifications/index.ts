export { NotificationType, type FeedPage, type NotificationRecord } from "./types";
