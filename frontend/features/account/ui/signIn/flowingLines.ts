/**
 * The sign-in backdrop: luminous strands that sway and flow upwards, drawn on a 2D canvas.
 * A 2D canvas rather than WebGL because the web view may run without GPU acceleration,
 * where a full-window shader would cost more than these few dozen strokes.
 */
export interface FlowingLinesSettings {
  colors: readonly string[];
  /** How fast the pattern flows upwards. */
  speed: number;
  /** Size of the waves: higher gives longer, calmer waves. */
  scale: number;
  /** How much a second, faster wave disturbs each strand. */
  turbulence: number;
  /** How much neighbouring strands drift out of step with each other. */
  fluidity: number;
  /** Width of each strand's bright rim, relative to the strand spacing. */
  rimWidth: number;
  /** How tightly the light gathers around the travelling pulse of each strand. */
  sharpness: number;
  /** How strongly brightness flickers over time. */
  shimmer: number;
  /** Width and strength of the halo around each strand. */
  glow: number;
  opacity: number;
}

export const SIGN_IN_LINES: FlowingLinesSettings = {
  colors: ["#c5f404", "#a8d903", "#8bb302", "#6e8c01"],
  speed: 0.3,
  scale: 1.4,
  turbulence: 0.8,
  fluidity: 0.15,
  rimWidth: 0.25,
  sharpness: 3,
  shimmer: 1.2,
  glow: 2.5,
  opacity: 0.9,
};

export interface Strand {
  /** Resting position across the width, from 0 to 1. */
  base: number;
  phase: number;
  color: string;
  /** Where along the strand its light pulse starts, from 0 to 1. */
  pulse: number;
}

/** Evenly spread strands with a fixed pseudo-random spread, so every frame agrees. */
export function makeStrands(count: number, settings: FlowingLinesSettings): Strand[] {
  const strands: Strand[] = [];
  for (let i = 0; i < count; i += 1) {
    const jitter = fract(Math.sin((i + 1) * 12.9898) * 43758.5453);
    strands.push({
      base: (i + 0.5 + (jitter - 0.5) * 0.8) / count,
      // Phases drift slowly from strand to strand, so neighbours move as one ribbon.
      phase: i * settings.fluidity * 2.4 + jitter * 0.9,
      color: settings.colors[i % settings.colors.length] ?? "#c5f404",
      pulse: jitter,
    });
  }
  return strands;
}

/**
 * Horizontal offset of a strand at height `y` (0 at the top, 1 at the bottom) and time `t`
 * in seconds, in units of the canvas width. Phases grow with `y + t * speed`, so every
 * crest travels towards the top.
 */
export function strandOffset(
  strand: Strand,
  y: number,
  t: number,
  settings: FlowingLinesSettings,
): number {
  const travel = y + t * settings.speed;
  const long = Math.sin((travel * Math.PI * 2 * 0.8) / settings.scale + strand.phase);
  const short = Math.sin(travel * Math.PI * 3.6 + strand.phase * 1.3 - t * settings.speed * 1.5);
  return (long * 0.075 + short * 0.018 * settings.turbulence) * settings.scale;
}

function fract(x: number): number {
  return x - Math.floor(x);
}

/** Brightness of a strand's travelling pulse at height `y`: one bright band moving up. */
export function pulseAt(strand: Strand, y: number, t: number, settings: FlowingLinesSettings) {
  const head = 1 - fract(strand.pulse + t * settings.speed * 0.35);
  const distance = Math.abs(y - head);
  const wrapped = Math.min(distance, 1 - distance);
  return Math.pow(Math.max(0, 1 - wrapped * 2), settings.sharpness);
}

export interface FlowingLinesRenderer {
  stop(): void;
}

interface RendererOptions {
  settings: FlowingLinesSettings;
  /** When true a single still frame is drawn and nothing is scheduled. */
  still: boolean;
  requestFrame?: (callback: (time: number) => void) => number;
  cancelFrame?: (handle: number) => void;
  /**
   * Told whether the canvas holds a drawn frame: true after a frame is painted, false when
   * a resize has cleared it and the next frame is not painted yet.
   */
  onDrawn?: (drawn: boolean) => void;
}

const SAMPLES = 48;
const FRAME_INTERVAL_MS = 1000 / 30;

/** Draws one frame of the strands at time `t` (seconds). */
export function drawFrame(
  context: CanvasRenderingContext2D,
  width: number,
  height: number,
  strands: readonly Strand[],
  t: number,
  settings: FlowingLinesSettings,
): void {
  context.clearRect(0, 0, width, height);
  context.globalCompositeOperation = "lighter";
  context.lineCap = "round";
  context.lineJoin = "round";
  const spacing = width / Math.max(1, strands.length);

  strands.forEach((strand, index) => {
    const flicker = 0.7 + 0.3 * Math.sin(t * settings.shimmer * 2.2 + index * 1.91);
    const gradient = context.createLinearGradient(0, height, 0, 0);
    for (let s = 0; s <= 8; s += 1) {
      const y = 1 - s / 8;
      const light = 0.25 + 0.75 * pulseAt(strand, y, t, settings);
      gradient.addColorStop(s / 8, withAlpha(strand.color, light * flicker));
    }

    context.beginPath();
    for (let s = 0; s <= SAMPLES; s += 1) {
      const y = s / SAMPLES;
      const x = (strand.base + strandOffset(strand, y, t, settings)) * width;
      if (s === 0) context.moveTo(x, y * height);
      else context.lineTo(x, y * height);
    }
    context.strokeStyle = gradient;

    // Halo first, then the bright rim on top of it.
    context.globalAlpha = 0.12 * settings.glow * 0.4;
    context.lineWidth = spacing * settings.rimWidth * settings.glow;
    context.stroke();
    context.globalAlpha = 0.9;
    context.lineWidth = Math.max(1, spacing * settings.rimWidth * 0.18);
    context.stroke();
  });
  context.globalAlpha = 1;
  context.globalCompositeOperation = "source-over";
}

function withAlpha(hex: string, alpha: number): string {
  const value = Number.parseInt(hex.slice(1), 16);
  const a = Math.min(1, Math.max(0, alpha)).toFixed(3);
  return `rgba(${(value >> 16) & 255}, ${(value >> 8) & 255}, ${value & 255}, ${a})`;
}

/**
 * Keeps a canvas drawn: sized to its box at the device's pixel ratio (capped, the glow does
 * not need more), redrawn every frame unless `still`.
 */
export function startFlowingLines(
  canvas: HTMLCanvasElement,
  options: RendererOptions,
): FlowingLinesRenderer {
  const context = canvas.getContext("2d");
  if (context === null) {
    return { stop: () => {} };
  }
  const requestFrame = options.requestFrame ?? ((cb) => window.requestAnimationFrame(cb));
  const cancelFrame = options.cancelFrame ?? ((handle) => window.cancelAnimationFrame(handle));
  const { settings } = options;
  let strands: Strand[] = [];
  let width = 0;
  let height = 0;
  let holdsFrame: boolean | null = null;
  const tellDrawn = (drawn: boolean) => {
    if (holdsFrame !== drawn) {
      holdsFrame = drawn;
      options.onDrawn?.(drawn);
    }
  };
  const paint = (t: number) => {
    drawFrame(context, width, height, strands, t, settings);
    tellDrawn(true);
  };

  const resize = () => {
    const ratio = Math.min(window.devicePixelRatio || 1, 1.5);
    width = canvas.clientWidth;
    height = canvas.clientHeight;
    canvas.width = Math.max(1, Math.round(width * ratio));
    canvas.height = Math.max(1, Math.round(height * ratio));
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    strands = makeStrands(Math.max(12, Math.round(width / 38)), settings);
    // Setting a canvas's size wipes what it held.
    tellDrawn(false);
  };

  // A still frame is taken a little into the flow, where the strands are spread out.
  const STILL_TIME = 7;
  let handle: number | null = null;
  let drawnAt = -Infinity;
  const frame = (now: number) => {
    // The strands move slowly: 30 frames a second look the same as 60 and leave the page's
    // thread free half the time (without a GPU each frame is painted by the processor).
    if (now - drawnAt >= FRAME_INTERVAL_MS - 2) {
      paint(now / 1000);
      drawnAt = now;
    }
    handle = requestFrame(frame);
  };

  const observer =
    typeof ResizeObserver === "undefined"
      ? null
      : new ResizeObserver(() => {
          resize();
          if (options.still) paint(STILL_TIME);
          // Animated, the next frame paints at the new size (the frame gate would skip it).
          else drawnAt = -Infinity;
        });
  observer?.observe(canvas);
  resize();

  if (options.still) {
    paint(STILL_TIME);
  } else {
    handle = requestFrame(frame);
  }

  return {
    stop: () => {
      observer?.disconnect();
      if (handle !== null) cancelFrame(handle);
    },
  };
}
