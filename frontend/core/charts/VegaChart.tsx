import { useRef } from "react";
import type { View } from "vega";
import { VegaEmbed } from "react-vega";
import type { EmbedOptions, VisualizationSpec } from "vega-embed";
import { expressionInterpreter } from "vega-interpreter";
import { SPANISH_CHART_LOCALE } from "./chartLocale";
import type { VegaLiteSpec } from "./chartSpec";
import { DrawnNearScreen } from "./DrawnNearScreen";

// The page's content security policy forbids eval, so Vega evaluates its expressions
// through the interpreter over parsed syntax trees instead of compiling them to functions.
// Both option sets are module constants: the renderer is rebuilt whenever its options
// change by value, and one stable object per use keeps that from happening on every render.
const UNDER_CSP = { ast: true, expr: expressionInterpreter } as const;

/** Charts of the studio and the saved-chart viewer: dark, without the action menu. */
export const CARD_CHART_OPTIONS: EmbedOptions = {
  ...UNDER_CSP,
  ...SPANISH_CHART_LOCALE,
  renderer: "svg",
  theme: "dark",
  actions: false,
};

/**
 * Charts of a dashboard: dark on black. The renderer's own action menu is left out: its
 * downloads are navigations the desktop host refuses, and its editor link would send the
 * chart's data to an outside site; every chart has the "Exportar" menu instead.
 */
export const LIST_CHART_OPTIONS: EmbedOptions = {
  ...UNDER_CSP,
  ...SPANISH_CHART_LOCALE,
  renderer: "svg",
  theme: "dark",
  actions: false,
  config: { background: "#000000" },
};

interface VegaChartProps {
  spec: VegaLiteSpec;
  options: EmbedOptions;
  className?: string;
  /** Gets the view once it is built, for exporting what is on screen. */
  onView?: (view: View) => void;
}

/**
 * One Vega-Lite specification, drawn as received. The wrapper builds the view when the
 * element mounts, rebuilds it when the specification or the options change by value, and
 * releases it on unmount or before a rebuild. A specification that cannot be built is
 * reported on the console and leaves the area empty. Only a chart on screen or near it
 * is drawn (see DrawnNearScreen).
 */
export function VegaChart({ spec, options, className, onView }: VegaChartProps) {
  const element = useRef<HTMLDivElement>(null);
  return (
    <DrawnNearScreen>
      <VegaEmbed
        ref={element}
        data-testid="vega-chart"
        className={className}
        spec={spec as VisualizationSpec}
        options={options}
        onEmbed={(result) => onView?.(result.view)}
      />
    </DrawnNearScreen>
  );
}
