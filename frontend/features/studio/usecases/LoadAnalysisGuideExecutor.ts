import type { SingleFlight } from "../../../core/async";
import type { AppStore } from "../../../core/state";
import type { DataVisualizerService, StudioLogger } from "../api/DataVisualizerService";
import { guideTopicsOf } from "../domain/analysisGuide";
import { guideStateAtom } from "../state/studioAtoms";
import { statusListLoader } from "./statusListLoader";

/** Loads what the tenant's data allows to ask into the guide state; shared while it runs. */
export class LoadAnalysisGuideExecutor {
  /** Never rejects: a failure is logged and the topics held stay. */
  readonly execute: SingleFlight<void>;

  constructor(
    service: Pick<DataVisualizerService, "getAnalysisGuide">,
    store: AppStore,
    logger: StudioLogger = console,
  ) {
    this.execute = statusListLoader({
      store,
      cell: guideStateAtom,
      field: "topics",
      read: async () => guideTopicsOf(await service.getAnalysisGuide()),
      onFailure: (error) => logger.warn("[studio] no se pudo cargar la guia de analisis", error),
    });
  }
}
