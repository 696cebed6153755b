import { useEffect, useRef, type RefObject } from "react";

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

function focusableIn(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) => !element.closest("[inert]"),
  );
}

/** Marks the element a trap keeps the keyboard in; focus inside it is not an opener. */
export const FOCUS_TRAP_ATTRIBUTE = "data-focus-trap";

/**
 * Keeps the keyboard inside `container` while `active`: Tab and Shift+Tab wrap around its
 * controls, focus moves into it when it opens (unless its content already took it), and
 * goes back to where it was when it closes. The container must carry
 * `FOCUS_TRAP_ATTRIBUTE`.
 */
export function useFocusTrap(container: RefObject<HTMLElement | null>, active: boolean): void {
  // Content that focuses a field of its own (autoFocus) does so while it mounts, before any
  // effect of the dialog runs, so the element to give focus back to is the last one focused
  // outside every trap, followed all along rather than read when the trap opens.
  const opener = useRef<HTMLElement | null>(
    document.activeElement instanceof HTMLElement ? document.activeElement : null,
  );
  useEffect(() => {
    const onFocusIn = (event: FocusEvent) => {
      const target = event.target;
      if (target instanceof HTMLElement && target.closest(`[${FOCUS_TRAP_ATTRIBUTE}]`) === null) {
        opener.current = target;
      }
    };
    document.addEventListener("focusin", onFocusIn, true);
    return () => document.removeEventListener("focusin", onFocusIn, true);
  }, []);

  useEffect(() => {
    const element = container.current;
    if (!active || element === null) {
      return;
    }
    const previous = opener.current;
    // Content that focuses a field of its own does so while mounting, before this runs.
    if (!element.contains(document.activeElement)) {
      (focusableIn(element)[0] ?? element).focus();
    }
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Tab") {
        return;
      }
      const controls = focusableIn(element);
      const first = controls[0];
      const last = controls[controls.length - 1];
      if (first === undefined || last === undefined) {
        event.preventDefault();
        element.focus();
        return;
      }
      const current = document.activeElement;
      if (event.shiftKey && (current === first || !element.contains(current))) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (current === last || !element.contains(current))) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      if (previous !== null && previous.isConnected) {
        previous.focus();
      }
    };
  }, [container, active]);
}
