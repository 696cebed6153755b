import { useEffect, useRef, useState, type ReactNode } from "react";

/**
 * How far beyond the visible part of its scrolling area a chart stays drawn: half a screen
 * above and below, so that a chart is ready before it scrolls in.
 */
export const NEAR_SCREEN_MARGIN = "50% 0px";

/** The room a chart that has never been drawn takes, about one chart's height. */
export const UNDRAWN_HEIGHT_PX = 240;

/** The nearest ancestor that scrolls vertically: the area the chart moves through. */
function scrollingAncestor(element: HTMLElement): Element | null {
  for (let parent = element.parentElement; parent !== null; parent = parent.parentElement) {
    const { overflowY } = getComputedStyle(parent);
    if (overflowY === "auto" || overflowY === "scroll") {
      return parent;
    }
  }
  return null;
}

interface DrawnNearScreenProps {
  children: ReactNode;
  className?: string;
}

/**
 * Keeps `children` (a chart's view) mounted only while the area is on screen or within
 * NEAR_SCREEN_MARGIN of it. Off screen the view is unmounted, which finalises it and frees
 * what it holds, and an empty block of the height it last had keeps the layout still;
 * coming back draws it again. Where the page cannot observe intersections it always draws.
 */
export function DrawnNearScreen({ children, className }: DrawnNearScreenProps) {
  const area = useRef<HTMLDivElement>(null);
  const [near, setNear] = useState(() => typeof IntersectionObserver === "undefined");
  const [height, setHeight] = useState(UNDRAWN_HEIGHT_PX);

  useEffect(() => {
    const element = area.current;
    if (element === null || typeof IntersectionObserver === "undefined") {
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        const entry = entries.at(-1);
        if (entry === undefined) {
          return;
        }
        if (!entry.isIntersecting && entry.boundingClientRect.height > 0) {
          setHeight(entry.boundingClientRect.height);
        }
        setNear(entry.isIntersecting);
      },
      { root: scrollingAncestor(element), rootMargin: NEAR_SCREEN_MARGIN },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  return (
    <div
      ref={area}
      className={className}
      data-drawn={near ? "true" : "false"}
      style={near ? undefined : { minHeight: height }}
    >
      {near ? children : null}
    </div>
  );
}
