import type { Dexie } from "dexie";
import type { ApiClient } from "../api";
import type {
  HostEventStreamBridge,
  HostFileBridge,
  HostUpdateBridge,
  HostWindowBridge,
} from "../host";
import type { Notices } from "../notices";
import type { AppStore } from "../state";
import type { ValidatorService } from "../validation/ValidatorService";

/** The host's operations as the features reach them; absent outside the desktop host. */
export interface HostBridges {
  stream: HostEventStreamBridge;
  files: HostFileBridge;
  window: HostWindowBridge;
  update: HostUpdateBridge;
}

/**
 * What every feature's use cases are built over, made once by the app wiring: sharing them
 * is what keeps one refresh queue, one store and one set of checks for the whole page.
 */
export interface SharedCollaborators {
  client: ApiClient;
  store: AppStore;
  notices: Notices;
  host: HostBridges;
  /** The checks run before anything leaves the machine (uploads, schema names). */
  validatorService: ValidatorService;
  /**
   * The one connection to the local database ("SarnovaDb": schema drafts and template
   * requests). The app wiring makes it from the schema feature's declaration; Dexie opens
   * it on the first query and keeps it open. Typed as plain Dexie so the core stays
   * ignorant of the features' tables. The page passes a loader instead of the database,
   * so that the database library loads with the first screen that reads it, not at
   * start-up.
   */
  database: DatabaseSource;
}

/** The local database, or how to load it on first use. */
export type DatabaseSource = Dexie | (() => Promise<Dexie>);

/** The database behind `source`, loaded on the first call when it is a loader. */
export async function resolveDatabase(source: DatabaseSource): Promise<Dexie> {
  return typeof source === "function" ? source() : source;
}
