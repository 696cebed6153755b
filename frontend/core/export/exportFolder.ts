/** Where exports remember the folder the user last chose for them (a plain path). */
export const EXPORT_DIRECTORY_KEY = "sarnova.export.lastDirectory";

type TextStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

// Storage may be switched off or full: the folder is only a convenience, so a failed read
// is "none remembered" and a lost write costs the user one more pick.
function defaultStorage(): TextStorage | undefined {
  return typeof window === "undefined" ? undefined : window.localStorage;
}

export function readExportDirectory(storage?: TextStorage): string {
  try {
    return (storage ?? defaultStorage())?.getItem(EXPORT_DIRECTORY_KEY) ?? "";
  } catch {
    return "";
  }
}

export function writeExportDirectory(directory: string, storage?: TextStorage): void {
  try {
    const target = storage ?? defaultStorage();
    if (directory === "") target?.removeItem(EXPORT_DIRECTORY_KEY);
    else target?.setItem(EXPORT_DIRECTORY_KEY, directory);
  } catch {
    // See defaultStorage.
  }
}
