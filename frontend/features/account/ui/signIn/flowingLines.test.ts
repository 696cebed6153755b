import { describe, expect, it, vi } from "vitest";
import { SIGN_IN_LINES, startFlowingLines } from "./flowingLines";

/** A canvas whose 2D context records how often a frame was drawn. */
function fakeCanvas() {
  const clears = vi.fn();
  const context = new Proxy(
    { clearRect: clears, createLinearGradient: () => ({ addColorStop: () => {} }) },
    {
      get: (target, key) => (key in target ? target[key as keyof typeof target] : () => undefined),
      set: () => true,
    },
  );
  const canvas = {
    clientWidth: 800,
    clientHeight: 600,
    width: 0,
    height: 0,
    getContext: () => context,
  } as unknown as HTMLCanvasElement;
  return { canvas, frames: clears };
}

describe("startFlowingLines", () => {
  it("draws one still frame and schedules nothing when motion is reduced", () => {
    const { canvas, frames } = fakeCanvas();
    const requestFrame = vi.fn(() => 1);
    startFlowingLines(canvas, { settings: SIGN_IN_LINES, still: true, requestFrame });
    expect(frames).toHaveBeenCalledTimes(1);
    expect(requestFrame).not.toHaveBeenCalled();
  });

  it("keeps drawing, every other frame of a 60 Hz display, until stopped", () => {
    const { canvas, frames } = fakeCanvas();
    const pending: ((time: number) => void)[] = [];
    let handles = 1;
    const cancelFrame = vi.fn();
    const renderer = startFlowingLines(canvas, {
      settings: SIGN_IN_LINES,
      still: false,
      requestFrame: (callback) => {
        pending.push(callback);
        return handles++;
      },
      cancelFrame,
    });
    for (let i = 1; i <= 6; i += 1) pending.shift()?.(i * 16.7);
    expect(frames).toHaveBeenCalledTimes(3);
    renderer.stop();
    expect(cancelFrame).toHaveBeenCalledWith(7);
  });

  it("says the canvas holds a frame once one is painted, animated or still", () => {
    for (const still of [true, false]) {
      const { canvas } = fakeCanvas();
      const pending: ((time: number) => void)[] = [];
      const onDrawn = vi.fn();
      startFlowingLines(canvas, {
        settings: SIGN_IN_LINES,
        still,
        onDrawn,
        requestFrame: (callback) => pending.push(callback),
      });
      pending.shift()?.(16.7);
      // Cleared by the first sizing, then drawn; told once each, not at every frame.
      pending.shift()?.(50);
      expect(onDrawn.mock.calls).toEqual([[false], [true]]);
    }
  });

  it.each([
    [1, 800, 600],
    [1.25, 1000, 750],
    // Above the cap of 1.5 the canvas stays at 1.5 times its size, so the glow stays cheap.
    [3, 1200, 900],
  ])("at device pixel ratio %d sizes the canvas %d × %d", (ratio, width, height) => {
    vi.stubGlobal("devicePixelRatio", ratio);
    const { canvas } = fakeCanvas();
    startFlowingLines(canvas, { settings: SIGN_IN_LINES, still: true }).stop();
    expect([canvas.width, canvas.height]).toEqual([width, height]);
    vi.unstubAllGlobals();
  });
});
