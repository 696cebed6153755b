import { useId, useState, type ReactNode } from "react";
import { HoverLabel } from "./HoverLabel";

interface HintProps {
  text: string;
  /**
   * "bubble": a dark bubble that is itself the control's description (a tooltip); "pill":
   * the accent pill, drawn for the eye only, with the description kept as hidden text.
   */
  look?: "bubble" | "pill";
  /** Where the hint sits: below the control (a bubble's default) or above (a pill's). */
  side?: "bottom" | "top";
  /** Centred on the control, or flush with its right edge (controls at the window's edge). */
  align?: "center" | "end";
  /** Renders the control, given the id of the text that describes it. */
  children: (describedBy: string) => ReactNode;
  className?: string;
}

const BUBBLE =
  "w-max max-w-72 rounded-md border border-zinc-700 bg-zinc-900 px-2 py-1 text-xs whitespace-pre-line text-zinc-100 shadow-lg transition-opacity duration-150";

// Whole class names, so that the style sheet's scan finds them.
const VERTICAL = {
  bubble: { bottom: "top-full mt-1.5", top: "bottom-full mb-1.5" },
  pill: { bottom: "top-full mt-2", top: "bottom-full mb-2" },
} as const;

/**
 * A control with a hint shown while it is hovered or focused. The hint's text stays in the
 * document as the control's description, so screen readers hear it even on a disabled
 * control, which neither takes the focus nor (in Chromium) gets pointer events of its own:
 * the hover is therefore watched on this wrapper.
 */
export function Hint({
  text,
  look = "bubble",
  side = look === "pill" ? "top" : "bottom",
  align = "center",
  children,
  className = "",
}: HintProps) {
  const id = useId();
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const shown = hovered || focused;
  const vertical = VERTICAL[look][side];
  const horizontal = align === "end" ? "right-0" : "left-1/2 -translate-x-1/2";
  const place = `pointer-events-none absolute ${vertical} ${horizontal}`;
  return (
    <span
      className={`relative inline-flex ${className}`}
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      onFocus={() => setFocused(true)}
      onBlur={() => setFocused(false)}
    >
      {children(id)}
      {look === "bubble" ? (
        <span
          id={id}
          role="tooltip"
          className={`${place} z-50 ${BUBBLE} ${shown ? "opacity-100" : "opacity-0"}`}
        >
          {text}
        </span>
      ) : (
        <>
          <span id={id} className="sr-only">
            {text}
          </span>
          {/* The pill repeats the description for the eye only. */}
          <span aria-hidden="true" data-hint-pill="" className={`${place} z-20`}>
            <HoverLabel isVisible={shown} text={text} />
          </span>
        </>
      )}
    </span>
  );
}
