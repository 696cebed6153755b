import type { DataVisualizerService } from "../api/DataVisualizerService";
import type { GenerateChartsRequest, StartChartsAnswer } from "../domain/chartModel";

/** Starts a chart generation job. */
export class GenerateDynamicChartsExecutor {
  readonly dataVisualizerService: Pick<DataVisualizerService, "generateDynamicCharts">;

  constructor(dataVisualizerService: Pick<DataVisualizerService, "generateDynamicCharts">) {
    this.dataVisualizerService = dataVisualizerService;
  }

  execute(request: GenerateChartsRequest): Promise<StartChartsAnswer> {
    return this.dataVisualizerService.generateDynamicCharts(request);
  }
}
