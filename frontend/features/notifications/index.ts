// The notifications feed and its bell: what the app wiring uses. It puts the bell in the
// title bar, `createNotificationsExecutors(...)` into the executor registry (under its own
// key), and hands the feed to the live effects.

export { NotificationsBell } from "./ui/NotificationsBell";
export {
  createNotificationsExecutors,
  type NotificationsExecutors,
} from "./usecases/notificationsExecutors";
