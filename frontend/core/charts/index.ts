// Drawing of Vega-Lite specifications, shared by the screens that show charts. Importing
// the components brings Vega along: only screens that load with their routes should.
export type { VegaLiteSpec } from "./chartSpec";
export { ChartSpecList } from "./ChartSpecList";
export { CARD_CHART_OPTIONS, LIST_CHART_OPTIONS, VegaChart } from "./VegaChart";
