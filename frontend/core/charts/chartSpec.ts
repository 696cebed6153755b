/** A Vega-Lite specification as the backend sends it; it is drawn as received. */
export type VegaLiteSpec = Record<string, unknown>;
