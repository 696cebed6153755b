export const GUIDE_SEEN_KEY = "sarnova.studio.analysisGuideSeen";

type HintStorage = Pick<Storage, "getItem" | "setItem">;

// Reaching `localStorage` itself may throw (storage disabled by policy), so it is looked up
// inside the guards rather than taken as a default argument.
function pageStorage(): HintStorage {
  return globalThis.localStorage;
}

/** Whether the user has opened the analysis guide on this computer; unreadable means not. */
export function readGuideSeen(storage?: HintStorage): boolean {
  try {
    return (storage ?? pageStorage()).getItem(GUIDE_SEEN_KEY) === "1";
  } catch {
    return false;
  }
}

/** Remembers that the guide was opened; a storage that refuses the write is ignored. */
export function markGuideSeen(storage?: HintStorage): void {
  try {
    (storage ?? pageStorage()).setItem(GUIDE_SEEN_KEY, "1");
  } catch {
    // The hint then shows again next time, which is all that is lost.
  }
}
