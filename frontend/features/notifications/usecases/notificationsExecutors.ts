import type { SharedCollaborators } from "../../../core/registry";
import { NotificationsRepository } from "../api/NotificationsRepository";
import { MarkNotificationsReadExecutor } from "./MarkNotificationsReadExecutor";
import { SyncNotificationsExecutor } from "./SyncNotificationsExecutor";

/** The notifications use cases, apart from the features' registry. */
export interface NotificationsExecutors {
  syncNotificationsExecutor: SyncNotificationsExecutor;
  markNotificationsReadExecutor: MarkNotificationsReadExecutor;
}

/** Both executors share one repository and one store. */
export function createNotificationsExecutors({
  client,
  store,
}: Pick<SharedCollaborators, "client" | "store">): NotificationsExecutors {
  const repository = new NotificationsRepository(client);
  return {
    syncNotificationsExecutor: new SyncNotificationsExecutor(repository, store),
    markNotificationsReadExecutor: new MarkNotificationsReadExecutor(repository, store),
  };
}
