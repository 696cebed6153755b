import { useId, type ReactElement } from "react";

interface TooltipProps {
  text: string;
  /** Where the bubble sits relative to its owner. */
  side?: "bottom" | "top";
  /** Centred under the owner, or flush with its right edge (owners at the window's edge). */
  align?: "center" | "end";
  /** Renders the owner, given the id of the bubble that describes it. */
  children: (tooltipId: string) => ReactElement;
  className?: string;
}

/**
 * A small bubble shown while its owner is hovered or focused by keyboard. It stays in the
 * document so assistive technology can read it through the owner's description.
 */
export function Tooltip({
  text,
  side = "bottom",
  align = "center",
  children,
  className = "",
}: TooltipProps) {
  const id = useId();
  const vertical = side === "bottom" ? "top-full mt-1.5" : "bottom-full mb-1.5";
  const horizontal = align === "center" ? "left-1/2 -translate-x-1/2" : "right-0";
  return (
    <span className={`group/tooltip relative inline-flex ${className}`}>
      {children(id)}
      <span
        id={id}
        role="tooltip"
        className={`pointer-events-none absolute z-50 ${vertical} ${horizontal} w-max max-w-64 rounded-md border border-zinc-700 bg-zinc-900 px-2 py-1 text-xs text-zinc-100 opacity-0 shadow-lg transition-opacity duration-150 group-focus-within/tooltip:opacity-100 group-hover/tooltip:opacity-100`}
      >
        {text}
      </span>
    </span>
  );
}
