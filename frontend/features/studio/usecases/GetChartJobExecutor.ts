import type { DataVisualizerService } from "../api/DataVisualizerService";
import type { ChartJob } from "../domain/chartModel";

/** Reads a chart generation job's status, and its result once it has one. */
export class GetChartJobExecutor {
  readonly dataVisualizerService: Pick<DataVisualizerService, "getChartJob">;

  constructor(dataVisualizerService: Pick<DataVisualizerService, "getChartJob">) {
    this.dataVisualizerService = dataVisualizerService;
  }

  execute(jobId: string): Promise<ChartJob> {
    return this.dataVisualizerService.getChartJob(jobId);
  }
}
