import { useAtomValue, useStore } from "jotai";
import { useEffect, useState } from "react";
import { sessionAtom } from "../../../../core/session";

/**
 * Restores and revalidates the session when a guarded section mounts. Pending until the
 * restore ends; when the session cell is already filled there is nothing to wait for.
 */
export function useSessionRestore(restore: () => Promise<void>) {
  const store = useStore();
  const session = useAtomValue(sessionAtom);
  const [isPending, setIsPending] = useState(() => store.get(sessionAtom) === null);

  useEffect(() => {
    let mounted = true;
    void restore().finally(() => {
      if (mounted) setIsPending(false);
    });
    return () => {
      mounted = false;
    };
  }, [restore]);

  return { isPending, session };
}
