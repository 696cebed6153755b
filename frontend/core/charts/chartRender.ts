import embed, { type EmbedOptions, type VisualizationSpec } from "vega-embed";
import type { View } from "vega";
import type { VegaLiteSpec } from "./chartSpec";
import { LIST_CHART_OPTIONS } from "./VegaChart";

/** The background of an exported image: the dark one on screen, or white for documents. */
export type ExportBackground = "dark" | "white";

/** Twice the screen's scale: sharp on high-density screens and in print. */
export const EXPORT_SCALE = 2;

export const DARK_BACKGROUND = "#000000";
const WHITE_BACKGROUND = "#ffffff";

// The screen's options (expression interpreter, theme, locale) with the background asked for;
// white drops the dark theme, whose light greys would not read on white.
function optionsFor(background: ExportBackground): EmbedOptions {
  const base = { ...LIST_CHART_OPTIONS, actions: false, renderer: "none" } as EmbedOptions;
  if (background === "dark") return base;
  const { theme: _dark, ...rest } = base;
  void _dark;
  const config = typeof base.config === "object" ? base.config : {};
  return { ...rest, config: { ...config, background: WHITE_BACKGROUND } };
}

/**
 * Builds the chart off screen at `width` pixels (the specification's own width when it has
 * a fixed one, else the width a container would give it) and hands its view to `draw`; the
 * view is released afterwards.
 */
export async function withOffscreenView<T>(
  spec: VegaLiteSpec,
  width: number,
  background: ExportBackground,
  draw: (view: View) => Promise<T>,
): Promise<T> {
  const sized: VegaLiteSpec = {
    ...spec,
    ...(typeof spec.width === "number" ? {} : { width: Math.max(50, Math.round(width)) }),
    autosize: { type: "fit-x", contains: "padding" },
  };
  const element = document.createElement("div");
  const result = await embed(element, sized as VisualizationSpec, optionsFor(background));
  try {
    return await draw(result.view);
  } finally {
    result.finalize();
  }
}

/** The view drawn on a canvas at the export scale. */
export function viewCanvas(view: View): Promise<HTMLCanvasElement> {
  return view.toCanvas(EXPORT_SCALE);
}

export async function canvasBytes(
  canvas: HTMLCanvasElement,
  type: "image/png" | "image/jpeg",
): Promise<Uint8Array> {
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, type, 0.92));
  if (blob === null) throw new Error("charts: the image could not be encoded");
  return new Uint8Array(await blob.arrayBuffer());
}

/** A PNG of the view at twice the screen's scale. */
export async function viewPng(view: View): Promise<Uint8Array> {
  return canvasBytes(await viewCanvas(view), "image/png");
}

/** An SVG document of the view, at its screen size. */
export async function viewSvg(view: View): Promise<Uint8Array> {
  return new TextEncoder().encode(await view.toSVG());
}
