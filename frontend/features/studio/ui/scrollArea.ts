import { prefersReducedMotion } from "../../../core/controls/usePrefersReducedMotion";

/**
 * Scrolls `area` so that `element` starts at its top edge (or as near as the content
 * allows), smoothly unless the user asked for less motion. Only the area moves: the page
 * around it, which does not scroll, is left alone.
 */
export function scrollToStart(area: HTMLElement, element: HTMLElement): void {
  const top =
    area.scrollTop + element.getBoundingClientRect().top - area.getBoundingClientRect().top;
  scrollAreaTo(area, top);
}

/** Scrolls `area` just enough to show all of `element`, or its start when it is taller. */
export function scrollIntoArea(area: HTMLElement, element: HTMLElement): void {
  const box = area.getBoundingClientRect();
  const target = element.getBoundingClientRect();
  if (target.top >= box.top && target.bottom <= box.bottom) {
    return;
  }
  const below = target.bottom - box.bottom;
  const above = target.top - box.top;
  scrollAreaTo(area, area.scrollTop + (target.height > box.height ? above : below));
}

function scrollAreaTo(area: HTMLElement, top: number): void {
  if (typeof area.scrollTo !== "function") {
    return;
  }
  area.scrollTo({ top: Math.max(0, top), behavior: prefersReducedMotion() ? "auto" : "smooth" });
}
