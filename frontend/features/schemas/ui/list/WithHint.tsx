import { useId, useState, type ReactNode } from "react";
import { HoverLabel } from "../../../../core/controls/HoverLabel";

interface WithHintProps {
  hint: string;
  /** Where the pill sits above the control: centred, or flush with its right edge. */
  align?: "center" | "end";
  /** The control, given the id of the hidden text that describes it. */
  children: (describedBy: string) => ReactNode;
}

/**
 * A control with a pill above it while hovered or focused. The hint is also kept as hidden
 * text the control points at, so screen readers hear it even on a disabled control, which
 * neither takes the focus nor (in Chromium) gets pointer events of its own: the hover is
 * therefore watched on this wrapper.
 */
export function WithHint({ hint, align = "center", children }: WithHintProps) {
  const id = useId();
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const place = align === "end" ? "right-0" : "left-1/2 -translate-x-1/2";
  return (
    <span
      className="relative inline-flex"
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      onFocus={() => setFocused(true)}
      onBlur={() => setFocused(false)}
    >
      {children(id)}
      <span id={id} className="sr-only">
        {hint}
      </span>
      {/* The pill repeats the description for the eye only. */}
      <span
        aria-hidden="true"
        data-hint-pill=""
        className={`pointer-events-none absolute bottom-full z-20 mb-2 ${place}`}
      >
        <HoverLabel isVisible={hovered || focused} text={hint} />
      </span>
    </span>
  );
}
