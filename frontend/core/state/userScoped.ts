import { atom, type PrimitiveAtom } from "jotai";
import type { AppStore } from "./store";

interface ScopedCell {
  cell: PrimitiveAtom<unknown>;
  initial: unknown;
}

const scopedCells: ScopedCell[] = [];

/**
 * A state cell that belongs to the signed-in user: whatever it holds is put back to
 * `initial` when the session ends, so the next user on this window sees nothing of it.
 * Declaring a cell this way is all a feature does; the sign-out finds it here. Values are
 * treated as immutable (replaced, never changed in place), so `initial` can be shared.
 */
export function userScopedAtom<T>(initial: T): PrimitiveAtom<T> {
  const cell = atom(initial);
  scopedCells.push({ cell: cell as PrimitiveAtom<unknown>, initial });
  return cell;
}

/** Puts every user-scoped cell of `store` back to its initial value. */
export function resetUserScopedCells(store: AppStore): void {
  for (const { cell, initial } of scopedCells) {
    store.set(cell, initial);
  }
}
