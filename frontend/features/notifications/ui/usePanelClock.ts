import { useCallback, useEffect, useState } from "react";

/**
 * The current time for a panel of ages: `open()` reads the clock and shows the panel, so a
 * panel opened long after the bell mounted starts from the right time; while it is shown
 * the time is renewed every `intervalMs`.
 */
export function usePanelClock(intervalMs = 30_000) {
  const [open, setOpen] = useState(false);
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!open) {
      return;
    }
    const timer = setInterval(() => setNow(Date.now()), intervalMs);
    return () => clearInterval(timer);
  }, [open, intervalMs]);
  const show = useCallback((shown: boolean) => {
    if (shown) setNow(Date.now());
    setOpen(shown);
  }, []);
  return { open, now, show };
}
