import { useEffect, useRef } from "react";
import { SIGN_IN_LINES, startFlowingLines, type FlowingLinesSettings } from "./flowingLines";
import { usePrefersReducedMotion } from "../../../../core/controls/usePrefersReducedMotion";

interface FlowingLinesBackgroundProps {
  settings?: FlowingLinesSettings;
  className?: string;
}

/** Animated strands filling their box; a still picture when the user prefers less motion. */
export function FlowingLinesBackground({
  settings = SIGN_IN_LINES,
  className = "",
}: FlowingLinesBackgroundProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const still = usePrefersReducedMotion();

  useEffect(() => {
    const canvas = canvasRef.current;
    if (canvas === null) {
      return;
    }
    // Written straight on the element, not through state: it changes with frames, and only
    // readers of the picture (tests, screenshots) look at it.
    const onDrawn = (drawn: boolean) => canvas.setAttribute("data-drawn", String(drawn));
    const renderer = startFlowingLines(canvas, { settings, still, onDrawn });
    return () => renderer.stop();
  }, [settings, still]);

  return (
    <canvas
      ref={canvasRef}
      aria-hidden="true"
      data-motion={still ? "still" : "animated"}
      className={`pointer-events-none block h-full w-full ${className}`}
      style={{ opacity: settings.opacity }}
    />
  );
}
