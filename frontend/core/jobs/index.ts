export { JobStatus, isFinalStatus } from "./jobStatus";
export { NotificationType, type FeedPage, type NotificationRecord } from "./notificationRecord";
