import type { ReactNode } from "react";
import { dragRegionStyle, noDragRegionStyle } from "./dragRegion";

interface TitleBarProps {
  /** URL of the product's logo mark; the app owns its brand assets. */
  logoSrc: string;
  /** Section links shown after the logo; they never drag. */
  navigation?: ReactNode;
  /** Clickable controls shown at the right (bell, window buttons); they never drag. */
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
      className="relative z-30 flex h-11 shrink-0 items-stretch justify-between border-b border-white/10 bg-black select-none"
    >
      <div className="flex min-w-0 items-stretch">
        <div className="flex w-14 shrink-0 items-center justify-center">
          <img
            src={logoSrc}
            alt="Virelant"
            draggable={false}
            className="pointer-events-none h-6 w-auto"
          />
        </div>
        {navigation !== undefined && (
          <div style={noDragRegionStyle} className="flex min-w-0 items-stretch">
            {navigation}
          </div>
        )}
      </div>
      {actions !== undefined && (
        <div style={noDragRegionStyle} className="flex shrink-0 items-stretch">
          {actions}
        </div>
      )}
    </header>
  );
}
