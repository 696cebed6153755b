import type { ReactNode } from "react";
import { dragRegionStyle, noDragRegionStyle } from "./dragRegion";

interface TitleBarProps {
  /** URL of the product's logo mark; the app owns its brand assets. */
  logoSrc: string;
  /** Section links shown after the brand; they never drag. */
  navigation?: ReactNode;
  /** Clickable controls shown at the right (window buttons, menus); they never drag. */
  actions?: ReactNode;
}

/**
 * The window's own title bar. The host window is frameless, so this bar is what the user
 * grabs to move the window; anything clickable opts out of dragging.
 */
export function TitleBar({ logoSrc, navigation, actions }: TitleBarProps) {
  return (
    <header
      style={dragRegionStyle}
      className="flex h-11 shrink-0 items-stretch justify-between border-b border-white/10 bg-black pr-2 pl-4 select-none"
    >
      <div className="flex items-stretch gap-6">
        <div className="flex items-center gap-2.5">
          <img src={logoSrc} alt="" draggable={false} className="h-[18px] w-auto" />
          <span className="text-sm font-medium tracking-tight text-zinc-100">Virelant</span>
        </div>
        {navigation !== undefined && (
          <div style={noDragRegionStyle} className="flex items-stretch">
            {navigation}
          </div>
        )}
      </div>
      {actions !== undefined && (
        <div style={noDragRegionStyle} className="flex items-center gap-1">
          {actions}
        </div>
      )}
    </header>
  );
}
