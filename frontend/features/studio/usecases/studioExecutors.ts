import type { SharedCollaborators } from "../../../core/registry";
import { DataVisualizerService, type StudioLogger } from "../api/DataVisualizerService";
import { ChartGeneration } from "./ChartGeneration";
import { GenerateDynamicChartsExecutor } from "./GenerateDynamicChartsExecutor";
import { GetChartJobExecutor } from "./GetChartJobExecutor";
import { LoadAnalysisGuideExecutor } from "./LoadAnalysisGuideExecutor";
import { SavedChartsExecutor } from "./SavedChartsExecutor";
import type { ChartOutcome, StudioFacade } from "./StudioFacade";

/** The studio's use cases, under the keys the executor registry holds them by. */
export interface StudioExecutors {
  /** What the studio's screens call. */
  studioFacade: StudioFacade;
  /** Where the live effects hand a chart job's outcome. */
  chartOutcome: ChartOutcome;
  generateDynamicChartsExecutor: GenerateDynamicChartsExecutor;
  getChartJobExecutor: GetChartJobExecutor;
  loadAnalysisGuideExecutor: LoadAnalysisGuideExecutor;
  savedChartsExecutor: SavedChartsExecutor;
}

/** The backend calls the studio makes; tests pass a fake. */
export type StudioService = Pick<
  DataVisualizerService,
  | "generateDynamicCharts"
  | "getChartJob"
  | "getAnalysisGuide"
  | "saveChart"
  | "listSavedCharts"
  | "getSavedChart"
  | "deleteSavedChart"
>;

/** The shared collaborators the studio uses; tests may replace the backend service. */
export type StudioCollaborators = Pick<SharedCollaborators, "client" | "store" | "notices"> & {
  dataVisualizerService?: StudioService;
  logger?: StudioLogger;
  newBlockId?: () => string;
};

/**
 * Builds the studio's use cases once over one backend service and the page's store. The
 * generation is one instance: the screens start jobs on it and the live effects end them,
 * and the rule that the first outcome wins needs both to meet the same one.
 */
export function createStudioExecutors(collaborators: StudioCollaborators): StudioExecutors {
  const { client, store, notices, logger = console } = collaborators;
  const service = collaborators.dataVisualizerService ?? new DataVisualizerService(client, logger);
  const generateDynamicChartsExecutor = new GenerateDynamicChartsExecutor(service);
  const getChartJobExecutor = new GetChartJobExecutor(service);
  const loadAnalysisGuideExecutor = new LoadAnalysisGuideExecutor(service, store, logger);
  const savedChartsExecutor = new SavedChartsExecutor(service, store, logger);
  const generation = new ChartGeneration({
    store,
    notices,
    generate: generateDynamicChartsExecutor,
    logger,
    newId: collaborators.newBlockId,
  });

  const studioFacade: StudioFacade = {
    generateDynamicCharts: (request) => generateDynamicChartsExecutor.execute(request),
    getChartJob: (jobId) => getChartJobExecutor.execute(jobId),
    submitChartRequest: (prompt, provider) => generation.submitChartRequest(prompt, provider),
    loadAnalysisGuide: () => loadAnalysisGuideExecutor.execute(),
    loadSavedCharts: () => savedChartsExecutor.load(),
    saveChartBlock: (block) => savedChartsExecutor.save(block),
    getSavedChart: (id) => savedChartsExecutor.get(id),
    deleteSavedChart: (id) => savedChartsExecutor.remove(id),
  };
  const chartOutcome: ChartOutcome = {
    acceptChartResult: (result) => generation.acceptChartResult(result),
    failChartResult: (message) => generation.failChartResult(message),
  };

  return {
    studioFacade,
    chartOutcome,
    generateDynamicChartsExecutor,
    getChartJobExecutor,
    loadAnalysisGuideExecutor,
    savedChartsExecutor,
  };
}
