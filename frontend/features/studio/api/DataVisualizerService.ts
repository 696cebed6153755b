import { consoleLogger, type Logger } from "../../../core/logging";
import { pathSegment, type ApiClient } from "../../../core/api";
import { ClientError, mapServerError } from "../../../core/errors";
import type {
  AnalysisGuide,
  ChartJob,
  GenerateChartsRequest,
  SaveChartRequest,
  SavedChart,
  SavedChartSummary,
  StartChartsAnswer,
} from "../domain/chartModel";

// The client maps the backend's error answers; a transport failure or an unreadable body
// arrives raw and is mapped here, so callers only ever see the error family.
function asClientError(error: unknown): ClientError {
  return error instanceof ClientError ? error : mapServerError(error);
}

/** The backend's chart endpoints: generation jobs, saved charts and the analysis guide. */
export class DataVisualizerService {
  constructor(
    private readonly client: ApiClient,
    private readonly logger: Logger = consoleLogger,
  ) {}

  /** Starts a generation job; its outcome arrives later (event, job poll or feed). */
  generateDynamicCharts(request: GenerateChartsRequest): Promise<StartChartsAnswer> {
    const params: Record<string, string> = {};
    if (request.provider) params.provider = request.provider;
    if (request.model) params.model = request.model;
    return this.call(
      () =>
        this.client.post<StartChartsAnswer>(
          "/visualizer/charts",
          { queryPrompt: request.queryPrompt },
          params,
        ),
      "[chart-generation] could not start the generation",
    );
  }

  getChartJob(jobId: string): Promise<ChartJob> {
    return this.call(
      () => this.client.get<ChartJob>(`/visualizer/charts/jobs/${pathSegment(jobId)}`),
      "[chart-generation] could not read the job",
    );
  }

  getAnalysisGuide(): Promise<AnalysisGuide> {
    return this.call(() => this.client.get<AnalysisGuide>("/dashboard/analysis-guide"));
  }

  /** Answers the new saved chart's summary. */
  saveChart(request: SaveChartRequest): Promise<SavedChartSummary> {
    return this.call(() =>
      this.client.post<SavedChartSummary>("/visualizer/saved-charts", request),
    );
  }

  /** Newest first; an answer without content reads as no saved charts. */
  async listSavedCharts(): Promise<SavedChartSummary[]> {
    const answer = await this.call(() =>
      this.client.get<SavedChartSummary[] | null | undefined>("/visualizer/saved-charts"),
    );
    return Array.isArray(answer) ? answer : [];
  }

  getSavedChart(id: string): Promise<SavedChart> {
    return this.call(() =>
      this.client.get<SavedChart>(`/visualizer/saved-charts/${pathSegment(id)}`),
    );
  }

  async deleteSavedChart(id: string): Promise<void> {
    await this.call(() => this.client.delete(`/visualizer/saved-charts/${pathSegment(id)}`));
  }

  /** Runs one request; a failure is logged first when `logLine` is given. */
  private async call<T>(request: () => Promise<T>, logLine?: string): Promise<T> {
    try {
      return await request();
    } catch (error) {
      const mapped = asClientError(error);
      if (logLine !== undefined) {
        this.logger.error(logLine, mapped);
      }
      throw mapped;
    }
  }
}
