import { useEffect, useSyncExternalStore, type RefObject } from "react";

const QUERY = "(prefers-reduced-motion: reduce)";

function mediaQuery(): MediaQueryList | null {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    ? window.matchMedia(QUERY)
    : null;
}

function subscribe(onChange: () => void): () => void {
  const query = mediaQuery();
  query?.addEventListener("change", onChange);
  return () => query?.removeEventListener("change", onChange);
}

/** Whether the user asked the system for less motion, read now (outside React). */
export function prefersReducedMotion(): boolean {
  return mediaQuery()?.matches ?? false;
}

/** Whether the user asked the system for less motion; follows changes live. */
export function usePrefersReducedMotion(): boolean {
  return useSyncExternalStore(subscribe, prefersReducedMotion, () => false);
}

/**
 * Plays `keyframes` on the element once when it mounts, and again whenever `replayKey`
 * changes. The stylesheet's reduced-motion rule only reaches CSS animations, so scripted
 * ones check the preference themselves; engines without the animation API just show the
 * final state.
 */
export function useEntrance(
  ref: RefObject<HTMLElement | null>,
  keyframes: Keyframe[],
  options: KeyframeAnimationOptions,
  replayKey: unknown = null,
): void {
  const reduced = usePrefersReducedMotion();
  // The keyframes and timing are constants of each caller; only a new key replays them.
  const frames = JSON.stringify(keyframes);
  const timing = JSON.stringify(options);
  useEffect(() => {
    const element = ref.current;
    if (reduced || element === null || typeof element.animate !== "function") {
      return;
    }
    const animation = element.animate(
      JSON.parse(frames) as Keyframe[],
      JSON.parse(timing) as KeyframeAnimationOptions,
    );
    return () => animation.cancel();
  }, [ref, reduced, frames, timing, replayKey]);
}
