/** Whether exported chart images use a white background; remembered between uses. */
export const WHITE_BACKGROUND_KEY = "sarnova.export.whiteBackground";

export function readWhiteBackground(): boolean {
  try {
    return globalThis.localStorage?.getItem(WHITE_BACKGROUND_KEY) === "1";
  } catch {
    return false;
  }
}

export function writeWhiteBackground(white: boolean): void {
  try {
    globalThis.localStorage?.setItem(WHITE_BACKGROUND_KEY, white ? "1" : "0");
  } catch {
    // Forgetting the choice only means choosing it again.
  }
}
