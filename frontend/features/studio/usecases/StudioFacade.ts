import type {
  ChartBlock,
  ChartJob,
  ChartProvider,
  ChartResult,
  GenerateChartsRequest,
  SavedChart,
  SavedChartSummary,
  StartChartsAnswer,
} from "../domain/chartModel";

/** What the studio's screens call: the use cases' own operations, built once in the registry. */
export interface StudioFacade {
  generateDynamicCharts(request: GenerateChartsRequest): Promise<StartChartsAnswer>;
  getChartJob(jobId: string): Promise<ChartJob>;
  /**
   * Sends a checked prompt with the chosen provider and moves the generation state; shows
   * the notices. Answers whether the start request succeeded (the prompt box then empties).
   */
  submitChartRequest(prompt: string, provider: ChartProvider): Promise<boolean>;
  /** Both loads settle when they end (with the list they hold) and never reject. */
  loadAnalysisGuide(): Promise<unknown>;
  loadSavedCharts(): Promise<unknown>;
  /** Raises the failure after marking the block "FAILED". */
  saveChartBlock(block: ChartBlock): Promise<SavedChartSummary>;
  getSavedChart(id: string): Promise<SavedChart>;
  /** Raises the failure; nothing changes locally then. */
  deleteSavedChart(id: string): Promise<void>;
}

/** Where a chart job's outcome lands, whichever way it arrived (event, poll or feed). */
export interface ChartOutcome {
  acceptChartResult(result: ChartResult): void;
  failChartResult(message: string): void;
}
