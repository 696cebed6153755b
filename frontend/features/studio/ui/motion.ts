import { useEffect, type RefObject } from "react";
import { usePrefersReducedMotion } from "../../../core/controls/usePrefersReducedMotion";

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
