import { CloseButton } from "./CloseButton";
import {
  useEffect,
  useId,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
  type TransitionEvent,
} from "react";
import { FOCUS_TRAP_ATTRIBUTE } from "../../../core/controls/useFocusTrap";
import { usePrefersReducedMotion } from "../../../core/controls/usePrefersReducedMotion";

/** What a sheet's content may ask of the sheet that holds it. */
export interface SideSheetControls {
  close: () => void;
  /**
   * Keeps focus where the content is about to put it (the prompt box, another page)
   * instead of giving it back to the opener when the sheet closes.
   */
  skipFocusReturn: () => void;
}

interface SideSheetProps {
  isOpen: boolean;
  onClose: () => void;
  title: string;
  description?: string;
  /** The control that opened the sheet; it gets focus back when the sheet closes. */
  returnFocusTo?: RefObject<HTMLElement | null>;
  children: (controls: SideSheetControls) => ReactNode;
}

const CLOSE_MS = 200;
const OPEN_EASE = "cubic-bezier(0.22, 1, 0.36, 1)";
const CLOSE_EASE = "cubic-bezier(0.4, 0, 1, 1)";

// What the keyboard may reach inside the panel: enabled buttons, links that go somewhere,
// and anything given a place in the tab order.
const TABBABLE = 'button:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])';

function tabbableIn(panel: HTMLElement): HTMLElement[] {
  return Array.from(panel.querySelectorAll<HTMLElement>(TABBABLE)).filter(
    (element) => element.getAttribute("tabindex") !== "-1",
  );
}

/**
 * A drawer over the studio's area (the title bar stays reachable): a dimmed backdrop that
 * closes it and a panel on the right holding a titled modal dialog. It slides in two frames
 * after it is put in place, so the browser has painted the closed position to move from,
 * and is removed once its slide-out ends (at once when the user wants less motion). Its
 * `data-state` is "opening" while it slides in and "open" once the entrance is over.
 */
export function SideSheet({
  isOpen,
  onClose,
  title,
  description,
  returnFocusTo,
  children,
}: SideSheetProps) {
  const reducedMotion = usePrefersReducedMotion();
  const [mounted, setMounted] = useState(isOpen);
  const [visible, setVisible] = useState(false);
  // True once the entrance has finished, so a reader (or a test) can tell a settled sheet
  // from one whose text is still fading in.
  const [entered, setEntered] = useState(false);
  const [lastOpen, setLastOpen] = useState(isOpen);
  const panelRef = useRef<HTMLDivElement>(null);
  const [skipReturn, setSkipReturn] = useState(false);
  const titleId = useId();
  const descriptionId = useId();

  // Adjusted while rendering so the sheet is in place (or gone) in the same commit.
  if (isOpen !== lastOpen) {
    setLastOpen(isOpen);
    if (isOpen) {
      setMounted(true);
      setSkipReturn(false);
    } else {
      setVisible(false);
      setEntered(false);
      if (reducedMotion) {
        setMounted(false);
      }
    }
  }

  useEffect(() => {
    if (!isOpen) {
      return;
    }
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => {
        setVisible(true);
        // Without motion there is no transition to wait for.
        if (reducedMotion) {
          setEntered(true);
        }
      });
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, [isOpen, reducedMotion]);

  useEffect(() => {
    if (isOpen || !mounted) {
      return;
    }
    const timer = setTimeout(() => setMounted(false), CLOSE_MS);
    return () => clearTimeout(timer);
  }, [isOpen, mounted]);

  useEffect(() => {
    // A dialog opened over the sheet in the meantime keeps the focus it took.
    if (visible && document.activeElement?.closest(`[${FOCUS_TRAP_ATTRIBUTE}]`) == null) {
      panelRef.current?.focus({ preventScroll: true });
    }
  }, [visible]);

  // Focus goes back once a sheet that was open closes, unless the content took it elsewhere.
  const wasOpen = useRef(isOpen);
  useEffect(() => {
    if (isOpen) {
      wasOpen.current = true;
      return;
    }
    if (wasOpen.current) {
      wasOpen.current = false;
      if (!skipReturn) {
        returnFocusTo?.current?.focus();
      }
    }
  }, [isOpen, skipReturn, returnFocusTo]);

  // Listening on the document rather than on the sheet also catches keys pressed while
  // focus has fallen to the page's body (the focused card was deleted, say); keys meant for
  // a dialog opened over the sheet are left to it.
  useEffect(() => {
    if (!isOpen) {
      return;
    }
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      const panel = panelRef.current;
      const target = event.target;
      if (panel === null || !(target instanceof Node)) {
        return;
      }
      if (target !== document.body && !panel.contains(target)) {
        return;
      }
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        onClose();
        return;
      }
      if (event.key !== "Tab") {
        return;
      }
      const controls = tabbableIn(panel);
      const first = controls[0];
      const last = controls[controls.length - 1];
      if (first === undefined || last === undefined) {
        return;
      }
      const current = document.activeElement;
      const fromPanel = current === panel || !panel.contains(current);
      if (event.shiftKey ? fromPanel || current === first : fromPanel || current === last) {
        event.preventDefault();
        (event.shiftKey ? last : first).focus();
      }
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [isOpen, onClose]);

  if (!mounted) {
    return null;
  }

  const timing = (ms: number, delay = 0) =>
    reducedMotion
      ? "none"
      : visible
        ? `transform ${ms}ms ${OPEN_EASE} ${delay}ms, opacity ${ms}ms ${OPEN_EASE} ${delay}ms`
        : `transform ${CLOSE_MS}ms ${CLOSE_EASE}, opacity ${CLOSE_MS}ms ${CLOSE_EASE}`;

  const sheetState = !visible ? "closed" : entered ? "open" : "opening";

  // The body's fade is the last of the entrance to end (it starts 75 ms after the panel).
  const onBodyTransitionEnd = (event: TransitionEvent<HTMLDivElement>) => {
    if (visible && event.target === event.currentTarget && event.propertyName === "opacity") {
      setEntered(true);
    }
  };

  const controls: SideSheetControls = {
    close: onClose,
    skipFocusReturn: () => setSkipReturn(true),
  };

  return (
    <div
      className="absolute inset-0 z-40 overflow-hidden"
      data-side-sheet=""
      data-state={sheetState}
    >
      <div
        data-testid="side-sheet-backdrop"
        className="absolute inset-0 bg-black/50"
        style={{ opacity: visible ? 1 : 0, transition: timing(320) }}
        onClick={onClose}
      />
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={description ? descriptionId : undefined}
        tabIndex={-1}
        inert={!isOpen}
        className="absolute inset-y-0 right-0 flex w-full max-w-[448px] flex-col border-l border-zinc-800 bg-drawer shadow-2xl shadow-black/60 outline-none"
        style={{
          transform: visible ? "translateX(0)" : "translateX(100%)",
          transition: timing(320),
        }}
      >
        <header className="flex items-start gap-3 border-b border-zinc-800/80 px-5 py-4">
          <div className="min-w-0 flex-1">
            <h2 id={titleId} className="text-base font-semibold text-white">
              {title}
            </h2>
            {description ? (
              <p id={descriptionId} className="mt-1 text-sm text-zinc-400">
                {description}
              </p>
            ) : null}
          </div>
          <CloseButton onClose={onClose} />
        </header>
        <div
          className="min-h-0 flex-1 overflow-y-auto px-5 py-4"
          style={{
            opacity: visible ? 1 : 0,
            transform: visible ? "translateX(0)" : "translateX(12px)",
            transition: timing(300, 75),
          }}
          onTransitionEnd={onBodyTransitionEnd}
        >
          {children(controls)}
        </div>
      </div>
    </div>
  );
}
