import type { CSSProperties } from "react";

// The desktop host reads this custom property to decide whether a press moves the window.
declare module "react" {
  interface CSSProperties {
    "--webshell-drag"?: "drag" | "no-drag";
  }
}

/** Style for an area that moves the window when pressed (and maximises on double click). */
export const dragRegionStyle: CSSProperties = { "--webshell-drag": "drag" };

/** Style for clickable content inside a drag region, so presses reach the content instead. */
export const noDragRegionStyle: CSSProperties = { "--webshell-drag": "no-drag" };
