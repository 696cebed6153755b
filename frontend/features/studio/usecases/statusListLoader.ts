import type { PrimitiveAtom } from "jotai";
import { singleFlight, type SingleFlight } from "../../../core/async";
import type { AppStore } from "../../../core/state";
import type { LoadStatus } from "../domain/chartModel";

/** A list loaded from the backend with its load status, under the field `K`. */
export type StatusList<K extends string, T> = { status: LoadStatus } & Record<K, readonly T[]>;

export interface StatusListLoaderOptions<K extends string, T> {
  store: AppStore;
  cell: PrimitiveAtom<StatusList<K, T>>;
  /** The field of the cell that holds the list. */
  field: K;
  read: () => Promise<readonly T[]>;
  /** Told about a failed read, to log it. */
  onFailure: (error: unknown) => void;
}

/**
 * The load of a list whose screen shows its status. Single-flight and never rejected. A
 * list that has loaded once stays "LOADED" through later loads, and a failure keeps what
 * is held: it goes on showing, and only a list that never had content shows the failure.
 */
export function statusListLoader<K extends string, T>({
  store,
  cell,
  field,
  read,
  onFailure,
}: StatusListLoaderOptions<K, T>): SingleFlight<void> {
  const withStatus = (status: LoadStatus, items: readonly T[]) =>
    ({ status, [field]: items }) as StatusList<K, T>;

  return singleFlight(async () => {
    const held = store.get(cell);
    if (held.status !== "LOADED") {
      store.set(cell, withStatus("LOADING", held[field]));
    }
    try {
      const items = await read();
      store.set(cell, withStatus("LOADED", items));
    } catch (error) {
      onFailure(error);
      const kept = store.get(cell)[field];
      store.set(cell, withStatus(kept.length > 0 ? "LOADED" : "FAILED", kept));
    }
  });
}
