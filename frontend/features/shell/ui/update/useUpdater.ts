import { useAtomValue, useStore } from "jotai";
import { useCallback, useEffect, useMemo } from "react";
import { updateStateAtom } from "../../state/updateAtoms";
import { Updater, type UpdateHost } from "../../usecases/Updater";
import type { UpdateState } from "../../domain/updateState";

export interface UseUpdater {
  state: UpdateState;
  install: () => void;
  restart: () => void;
}

/**
 * The update state and its two actions. Each mount starts a new check and follows the
 * host's updater until unmount; the state itself lives in the page's store.
 */
export function useUpdater(host: UpdateHost): UseUpdater {
  const store = useStore();
  const updater = useMemo(() => new Updater(host, store), [host, store]);
  useEffect(() => updater.start(), [updater]);
  const state = useAtomValue(updateStateAtom);
  // Failures are already in the state (and the console); nothing is left to catch here.
  const install = useCallback(() => void updater.install(), [updater]);
  const restart = useCallback(() => void updater.restart(), [updater]);
  return { state, install, restart };
}
