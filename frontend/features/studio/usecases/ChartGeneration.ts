import { AppError } from "../../../core/errors";
import type { Notices } from "../../../core/notices";
import type { AppStore } from "../../../core/state";
import type { StudioLogger } from "../api/DataVisualizerService";
import type { ChartProvider, ChartResult } from "../domain/chartModel";
import { chartRequestFor } from "../domain/providers";
import {
  chartBlocksAtom,
  currentChartJobAtom,
  generationErrorAtom,
  generationStatusAtom,
} from "../state/studioAtoms";
import { newBlockId } from "./blockId";
import type { GenerateDynamicChartsExecutor } from "./GenerateDynamicChartsExecutor";
import type { ChartOutcome } from "./StudioFacade";

export interface ChartGenerationDeps {
  store: AppStore;
  notices: Notices;
  generate: Pick<GenerateDynamicChartsExecutor, "execute">;
  logger?: StudioLogger;
  newId?: () => string;
}

/**
 * The studio's one generation: sending a prompt, and taking the outcome of the job it
 * started. An outcome can arrive three ways (live event, job poll, feed record); the first
 * one wins and the others do nothing until a new job is under way.
 */
export class ChartGeneration implements ChartOutcome {
  private readonly store: AppStore;
  private readonly notices: Notices;
  private readonly generate: Pick<GenerateDynamicChartsExecutor, "execute">;
  private readonly logger: StudioLogger;
  private readonly newId: () => string;
  /** The current generation's outcome has been taken. */
  private handled = false;

  constructor(deps: ChartGenerationDeps) {
    this.store = deps.store;
    this.notices = deps.notices;
    this.generate = deps.generate;
    this.logger = deps.logger ?? console;
    this.newId = deps.newId ?? (() => newBlockId());
  }

  /**
   * Sends a checked prompt with the chosen provider. Answers whether the job started, which
   * is when the prompt box empties.
   */
  async submitChartRequest(prompt: string, provider: ChartProvider): Promise<boolean> {
    this.store.set(generationErrorAtom, null);
    this.store.set(generationStatusAtom, "pending");
    let answer;
    try {
      answer = await this.generate.execute(chartRequestFor(prompt, provider));
    } catch (error) {
      this.logger.error("[studio] the chart generation could not start", error);
      this.store.set(generationStatusAtom, "failed");
      this.notices.error({
        title: "Error al generar gráficos",
        description:
          error instanceof AppError && error.message !== ""
            ? error.message
            : "Ocurrió un error inesperado",
      });
      return false;
    }
    const jobId = typeof answer?.jobId === "string" && answer.jobId !== "" ? answer.jobId : null;
    this.setCurrentJob(jobId);
    this.store.set(generationStatusAtom, "processing");
    this.notices.success({
      title: "Gráficos en proceso",
      description: answer?.message || "La generación de gráficos ha comenzado",
    });
    return true;
  }

  acceptChartResult(result: ChartResult): void {
    if (this.handled) {
      return;
    }
    this.handled = true;
    this.store.set(chartBlocksAtom, (blocks) => [...blocks, { id: this.newId(), data: result }]);
    this.store.set(generationErrorAtom, null);
    this.store.set(currentChartJobAtom, null);
    this.store.set(generationStatusAtom, "completed");
    this.notices.success({
      title: "Graficos generados",
      description: result.reply || "Graficos generados correctamente",
    });
  }

  failChartResult(message: string): void {
    if (this.handled) {
      return;
    }
    this.handled = true;
    this.store.set(generationErrorAtom, message);
    this.store.set(currentChartJobAtom, null);
    this.store.set(generationStatusAtom, "failed");
    this.notices.error({ title: "Error al generar graficos", description: message });
  }

  // A new job opens a new generation: the next outcome to arrive, of either job, is taken.
  // A start answer without a job leaves the flag as it was.
  private setCurrentJob(jobId: string | null): void {
    if (jobId !== null) {
      this.handled = false;
    }
    this.store.set(currentChartJobAtom, jobId);
  }
}
