import { listLoader } from "../../../core/async";
import { consoleLogger, type Logger } from "../../../core/logging";
import type { SharedCollaborators } from "../../../core/registry";
import { DataVisualizerService } from "../api/DataVisualizerService";
import { guideTopicsOf } from "../domain/analysisGuide";
import type {
  AnalysisTopic,
  ChartJob,
  GenerateChartsRequest,
  StartChartsAnswer,
} from "../domain/chartModel";
import { guideStatusAtom, guideTopicsAtom } from "../state/studioAtoms";
import { createChartGeneration } from "./ChartGeneration";
import { createSavedChartsExecutor, type SavedChartsExecutor } from "./SavedChartsExecutor";
import type { ChartOutcome, StudioFacade } from "./StudioFacade";

/** Starts a chart generation job: the service's call, as it is. */
export interface GenerateDynamicChartsExecutor {
  readonly dataVisualizerService: Pick<StudioService, "generateDynamicCharts">;
  execute: (request: GenerateChartsRequest) => Promise<StartChartsAnswer>;
}

/** Reads a chart generation job's status, and its result once it has one. */
export interface GetChartJobExecutor {
  readonly dataVisualizerService: Pick<StudioService, "getChartJob">;
  execute: (jobId: string) => Promise<ChartJob>;
}

/** Loads what the tenant's data allows to ask into the guide state; shared while it runs. */
export interface LoadAnalysisGuideExecutor {
  /** Never rejects: a failure is logged and the topics held stay. */
  execute: () => Promise<readonly AnalysisTopic[]>;
}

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
  logger?: Logger;
  newBlockId?: () => string;
};

/**
 * Builds the studio's use cases once over one backend service and the page's store. Every
 * operation is a function of its own, so the facade hands them out as they are. The
 * generation is one: the screens start jobs on it and the live effects end them, and the
 * rule that the first outcome wins needs both to meet the same one.
 */
export function createStudioExecutors(collaborators: StudioCollaborators): StudioExecutors {
  const { client, store, notices, logger = consoleLogger } = collaborators;
  const service = collaborators.dataVisualizerService ?? new DataVisualizerService(client, logger);
  const generateDynamicChartsExecutor: GenerateDynamicChartsExecutor = {
    dataVisualizerService: service,
    execute: (request) => service.generateDynamicCharts(request),
  };
  const getChartJobExecutor: GetChartJobExecutor = {
    dataVisualizerService: service,
    execute: (jobId) => service.getChartJob(jobId),
  };
  const loadAnalysisGuideExecutor: LoadAnalysisGuideExecutor = {
    execute: listLoader({
      store,
      cell: guideTopicsAtom,
      status: guideStatusAtom,
      keepLoaded: true,
      read: async () => guideTopicsOf(await service.getAnalysisGuide()),
      onFailure: (error) => logger.warn("[studio] no se pudo cargar la guia de analisis", error),
    }).reload,
  };
  const savedChartsExecutor = createSavedChartsExecutor(service, store, logger);
  const generation = createChartGeneration({
    store,
    notices,
    generate: generateDynamicChartsExecutor,
    logger,
    newId: collaborators.newBlockId,
  });

  return {
    studioFacade: {
      generateDynamicCharts: generateDynamicChartsExecutor.execute,
      getChartJob: getChartJobExecutor.execute,
      submitChartRequest: generation.submitChartRequest,
      loadAnalysisGuide: loadAnalysisGuideExecutor.execute,
      loadSavedCharts: savedChartsExecutor.load,
      saveChartBlock: savedChartsExecutor.save,
      getSavedChart: savedChartsExecutor.get,
      deleteSavedChart: savedChartsExecutor.remove,
    },
    chartOutcome: {
      acceptChartResult: generation.acceptChartResult,
      failChartResult: generation.failChartResult,
    },
    generateDynamicChartsExecutor,
    getChartJobExecutor,
    loadAnalysisGuideExecutor,
    savedChartsExecutor,
  };
}
