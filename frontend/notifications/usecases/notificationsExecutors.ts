import { appStore, type AppStore } from "../../core/state";
import { NotificationsRepository } from "../NotificationsRepository";
import { MarkNotificationsReadExecutor } from "./MarkNotificationsReadExecutor";
import { SyncNotificationsExecutor } from "./SyncNotificationsExecutor";

/** The notifications use cases, apart from the features' registry. */
export interface NotificationsExecutors {
  syncNotificationsExecutor: SyncNotificationsExecutor;
  markNotificationsReadExecutor: MarkNotificationsReadExecutor;
}

/** Both executors share one repository and one store. */
export function createNotificationsExecutors(
  repository = new NotificationsRepository(),
  store: AppStore = appStore,
): NotificationsExecutors {
  return {
    syncNotificationsExecutor: new SyncNotificationsExecutor(repository, store),
    markNotificationsReadExecutor: new MarkNotificationsReadExecutor(repository, store),
  };
}

export const notificationsExecutors: NotificationsExecutors = createNotificationsExecutors();
