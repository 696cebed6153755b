import { createAccountExecutors, type AccountExecutors } from "../features/account";
import type { Dexie } from "dexie";
import { apiClient } from "../core/api";
import { createDashboardExecutors, type DashboardExecutors } from "../features/dashboards";
import {
  HostEventStreamBridge,
  HostFileBridge,
  HostUpdateBridge,
  HostWindowBridge,
} from "../core/host";
import { notices } from "../core/notices";
import type { SharedCollaborators } from "../core/registry";
import { appStore } from "../core/state";
import { ValidatorService } from "../core/validation/ValidatorService";
import { createLoaderExecutors, type LoaderExecutors } from "../features/loader";
import {
  createNotificationsExecutors,
  type NotificationsExecutors,
} from "../features/notifications";
import { createSchemaExecutors, type SchemaExecutors } from "../features/schemas";
import { createShellExecutors, type ShellExecutors } from "../features/shell";
import { createStudioExecutors, type StudioExecutors } from "../features/studio";

/**
 * Every use case of the interface, built once over the same collaborators, and the host
 * bridges the shell's title bar draws. The features' parts sit under their fixed keys;
 * notifications keep a registry of their own inside it. A feature reads its part through `useExecutors`, so this type is where a part that
 * is not built fails to compile.
 */
export interface ExecutorRegistry
  extends
    ShellExecutors,
    LoaderExecutors,
    AccountExecutors,
    SchemaExecutors,
    StudioExecutors,
    DashboardExecutors {
  notifications: NotificationsExecutors;
}

/**
 * The page's collaborators: the shared API client, store, notices, host bridges and the
 * local database (not loaded, nor opened, until a schema use case reads it).
 */
export function pageCollaborators(): SharedCollaborators {
  return {
    client: apiClient,
    store: appStore,
    notices,
    host: {
      stream: new HostEventStreamBridge(),
      files: new HostFileBridge(),
      window: new HostWindowBridge(),
      update: new HostUpdateBridge(),
    },
    validatorService: new ValidatorService(),
    database: loadLocalDatabase,
  };
}

// The database library stays out of the start-up script: sign-in does not need it. One
// load, one database, for every repository.
let localDatabase: Promise<Dexie> | undefined;
function loadLocalDatabase(): Promise<Dexie> {
  localDatabase ??= import("../features/schemas/localDb/sarnovaDb").then(
    (module) => new module.SarnovaDb(),
  );
  return localDatabase;
}

export function createExecutorRegistry(shared: SharedCollaborators): ExecutorRegistry {
  return {
    ...createShellExecutors(shared),
    ...createLoaderExecutors(shared),
    ...createAccountExecutors(shared),
    ...createSchemaExecutors(shared),
    ...createStudioExecutors(shared),
    ...createDashboardExecutors(shared),
    notifications: createNotificationsExecutors(shared),
  };
}
