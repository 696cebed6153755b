/** Where the Excel dialog remembers the folder the user last chose (a plain path). */
export const LAST_TEMPLATE_DIRECTORY_KEY = "sarnova.excelTemplate.lastDirectory";

type TextStorage = Pick<Storage, "getItem" | "setItem">;

// Storage may be switched off or full (private windows, quotas): the folder is only a
// convenience, so any failure reads as "none remembered" and a lost write is accepted.
function defaultStorage(): TextStorage | undefined {
  return typeof window === "undefined" ? undefined : window.localStorage;
}

/** The folder last chosen, or "" when none is known or storage cannot be read. */
export function readLastTemplateDirectory(storage?: TextStorage): string {
  try {
    return (storage ?? defaultStorage())?.getItem(LAST_TEMPLATE_DIRECTORY_KEY) ?? "";
  } catch {
    return "";
  }
}

export function writeLastTemplateDirectory(directory: string, storage?: TextStorage): void {
  try {
    (storage ?? defaultStorage())?.setItem(LAST_TEMPLATE_DIRECTORY_KEY, directory);
  } catch {
    // Not remembering the folder only costs the user one more pick next time.
  }
}
