import type {
  BlockSaveState,
  ChartBlock,
  ChartResult,
  GeneratedChart,
  SaveChartRequest,
} from "./chartModel";

function isObject(value: unknown): value is Readonly<Record<string, unknown>> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * A job's outcome as the studio keeps it, from a value of any shape (a live event's data):
 * a missing reply reads as empty and a missing list as no charts; entries that are not
 * objects are dropped. Null when the value is not an object at all.
 */
export function chartResultOf(value: unknown): ChartResult | null {
  if (!isObject(value)) {
    return null;
  }
  const charts = Array.isArray(value.charts) ? value.charts.filter(isObject) : [];
  return {
    reply: typeof value.reply === "string" ? value.reply : "",
    charts: charts as unknown as GeneratedChart[],
  };
}

/** What saving a block sends: its reply ("" when it has none) and its charts as received. */
export function saveRequestOf(block: ChartBlock): SaveChartRequest {
  return { reply: block.data.reply ?? "", charts: block.data.charts };
}

export const UNSAVED: BlockSaveState = Object.freeze({ status: "UNSAVED" });

/** A block's save state; a block never saved has none recorded and is "UNSAVED". */
export function saveStateOf(
  states: Readonly<Record<string, BlockSaveState>>,
  blockId: string,
): BlockSaveState {
  return Object.hasOwn(states, blockId) ? states[blockId]! : UNSAVED;
}
