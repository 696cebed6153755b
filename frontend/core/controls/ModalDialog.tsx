import { useEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { FadePresence } from "./FadePresence";
import { FOCUS_TRAP_ATTRIBUTE, useFocusTrap } from "./useFocusTrap";

interface ModalDialogProps {
  isActive: boolean;
  onClose?: () => void;
  /** Whether a click on the dimmed area closes the dialog. */
  closeOnBackdrop?: boolean;
  /** Id of the element that names the dialog, for assistive technology. */
  labelledBy?: string;
  children?: ReactNode;
}

/**
 * A full-window overlay that dims and blurs the page and centres its content. It closes on
 * Escape and, unless told otherwise, on a click on the dimmed area, but only when it has an
 * `onClose`. While open it keeps the keyboard inside (focus starts where the content puts
 * it, else on its first control) and gives focus back when it closes; the content stays
 * mounted through the 200 ms fade-out, showing what it last showed.
 */
export function ModalDialog({
  isActive,
  onClose,
  closeOnBackdrop = true,
  labelledBy,
  children,
}: ModalDialogProps) {
  const dialogRef = useRef<HTMLDivElement>(null);
  useFocusTrap(dialogRef, isActive);
  useEffect(() => {
    if (!isActive || onClose === undefined) {
      return;
    }
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        onClose();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [isActive, onClose]);

  const onBackdropClick = closeOnBackdrop && onClose !== undefined ? onClose : undefined;

  return createPortal(
    // The fading wrapper is a layer of its own while its opacity changes: it carries the
    // dialog's z-index, or positioned content of the page (a drawer) would paint over it.
    <FadePresence isActive={isActive} duration={200} className="relative z-50">
      <div
        data-testid="modal-backdrop"
        className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm"
        onClick={onBackdropClick}
      >
        <div
          ref={dialogRef}
          tabIndex={-1}
          {...{ [FOCUS_TRAP_ATTRIBUTE]: "" }}
          role="dialog"
          aria-modal="true"
          aria-labelledby={labelledBy}
          className="max-h-full max-w-full overflow-auto outline-none"
          onClick={(event) => event.stopPropagation()}
        >
          {children}
        </div>
      </div>
    </FadePresence>,
    document.body,
  );
}
