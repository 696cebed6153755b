/** The parts of a key press that decide what it does in the prompt box. */
export interface PromptKey {
  key: string;
  shiftKey: boolean;
  /** True while an input method is composing a character: its Enter confirms that. */
  isComposing: boolean;
}

/** Enter sends the request; Shift+Enter, and an Enter that ends a composition, add text. */
export function sendsRequest({ key, shiftKey, isComposing }: PromptKey): boolean {
  return key === "Enter" && !shiftKey && !isComposing;
}
