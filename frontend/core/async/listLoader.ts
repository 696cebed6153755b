import type { PrimitiveAtom } from "jotai";
import type { AppStore } from "../state";
import { singleFlight, type SingleFlight } from "./singleFlight";

export interface ListLoaderOptions<T> {
  store: AppStore;
  /** Replaced whole by every successful read. */
  cell: PrimitiveAtom<readonly T[]>;
  read: () => Promise<readonly T[]>;
  /** Told about a failed read (to log it); the list held so far is answered. */
  onFailure: (error: unknown) => void;
}

/**
 * The usual load of a list from the backend: single-flight, the answer stored in its cell,
 * and never rejected: a failed read keeps and answers the list the cell holds.
 */
export function listLoader<T>({
  store,
  cell,
  read,
  onFailure,
}: ListLoaderOptions<T>): SingleFlight<readonly T[]> {
  return singleFlight(async () => {
    try {
      const items = await read();
      store.set(cell, items);
      return items;
    } catch (error) {
      onFailure(error);
      return store.get(cell);
    }
  });
}
