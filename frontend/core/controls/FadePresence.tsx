import { useEffect, useState, type ReactNode } from "react";

interface FadePresenceProps {
  isActive: boolean;
  /** Length of the fade in milliseconds. */
  duration?: number;
  className?: string;
  children?: ReactNode;
}

/** Delay before the fade-in starts, so the browser paints the transparent state first. */
const FADE_IN_DELAY_MS = 10;

/**
 * Mounts its content when it becomes active and fades it in; fades it out and unmounts it
 * when it becomes inactive. While inactive and faded out nothing at all is rendered.
 *
 * Every change of `isActive` starts a new generation, and a timer only settles the
 * generation it was started for. Cancelling timers in an effect cleanup is not enough on its
 * own: React may run that cleanup after an old timer has already fired, and a fade-out timer
 * of the previous generation would then unmount content that was just activated again.
 */
export function FadePresence({ isActive, duration = 300, className, children }: FadePresenceProps) {
  const [lastActive, setLastActive] = useState(isActive);
  const [generation, setGeneration] = useState(0);
  // The generation whose fade has run its course; content that starts inactive is done.
  const [settled, setSettled] = useState(isActive ? -1 : 0);

  // Adjusting during render (not in an effect) mounts the content in the same commit that
  // activates it, with no frame in between.
  if (isActive !== lastActive) {
    setLastActive(isActive);
    setGeneration(generation + 1);
  }

  useEffect(() => {
    const timer = setTimeout(() => setSettled(generation), isActive ? FADE_IN_DELAY_MS : duration);
    return () => clearTimeout(timer);
  }, [isActive, duration, generation]);

  const done = settled === generation;
  if (!isActive && done) {
    return null;
  }
  return (
    <div
      className={className}
      style={{
        opacity: isActive && done ? 1 : 0,
        transition: `opacity ${duration}ms ease-in-out`,
      }}
    >
      {children}
    </div>
  );
}
