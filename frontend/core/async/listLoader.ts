import type { PrimitiveAtom } from "jotai";
import type { AppStore } from "../state";
import { LoadStatus } from "./loadStatus";
import { singleFlight, type SingleFlight } from "./singleFlight";

export interface ListLoaderOptions<T> {
  store: AppStore;
  /** Replaced whole by every successful read. */
  cell: PrimitiveAtom<readonly T[]>;
  read: () => Promise<readonly T[]>;
  /** Told about a failed read (to log it); the list held so far is answered. */
  onFailure: (error: unknown) => void;
  /** How the load stands, for a screen that shows it; absent when none does. */
  status?: PrimitiveAtom<LoadStatus>;
  /**
   * A list that has loaded stays "LOADED" through later loads, and so does one whose load
   * failed while it held content: the screen goes on showing it as it is, and only a list
   * that never had content shows the failure. Otherwise a reload reads "LOADING" and every
   * failure "FAILED", so the screen can say so over the list it still shows.
   */
  keepLoaded?: boolean;
}

/** A list's load: calling it reads the list without marking the status. */
export interface ListLoader<T> extends SingleFlight<readonly T[]> {
  /**
   * Marks the status "LOADING" (a loaded list keeps "LOADED" with `keepLoaded`) and loads:
   * a load the screen shows as one. A first load may leave "IDLE", which reads as busy too.
   */
  reload(): Promise<readonly T[]>;
}

/**
 * The load of a list from the backend: single-flight, the answer stored in its cell, and
 * never rejected: a failed read keeps and answers the list the cell holds. With a status
 * cell, the load's outcome is written there as well.
 */
export function listLoader<T>({
  store,
  cell,
  read,
  onFailure,
  status,
  keepLoaded = false,
}: ListLoaderOptions<T>): ListLoader<T> {
  const mark = (next: LoadStatus) => {
    if (status !== undefined) store.set(status, next);
  };
  const load = singleFlight(async () => {
    try {
      const items = await read();
      store.set(cell, items);
      mark(LoadStatus.Loaded);
      return items;
    } catch (error) {
      onFailure(error);
      const held = store.get(cell);
      mark(keepLoaded && held.length > 0 ? LoadStatus.Loaded : LoadStatus.Failed);
      return held;
    }
  });
  const reload = () => {
    if (status !== undefined && !(keepLoaded && store.get(status) === LoadStatus.Loaded)) {
      store.set(status, LoadStatus.Loading);
    }
    return load();
  };
  return Object.assign(load, { reload });
}
