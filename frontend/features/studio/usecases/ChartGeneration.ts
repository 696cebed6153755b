import { AppError } from "../../../core/errors";
import { consoleLogger, type Logger } from "../../../core/logging";
import type { Notices } from "../../../core/notices";
import type { AppStore } from "../../../core/state";
import type {
  ChartProvider,
  ChartResult,
  GenerateChartsRequest,
  StartChartsAnswer,
} from "../domain/chartModel";
import { chartRequestFor } from "../domain/providers";
import {
  chartBlocksAtom,
  currentChartJobAtom,
  generationErrorAtom,
  generationStatusAtom,
} from "../state/studioAtoms";
import { newBlockId } from "./blockId";
import type { ChartOutcome } from "./StudioFacade";

export interface ChartGenerationDeps {
  store: AppStore;
  notices: Notices;
  generate: { execute: (request: GenerateChartsRequest) => Promise<StartChartsAnswer> };
  logger?: Logger;
  newId?: () => string;
}

/** The submission and the two outcome handlers of the studio's one generation. */
export interface ChartGeneration extends ChartOutcome {
  /**
   * Sends a checked prompt with the chosen provider. Answers whether the job started, which
   * is when the prompt box empties.
   */
  submitChartRequest: (prompt: string, provider: ChartProvider) => Promise<boolean>;
}

/**
 * The studio's one generation: sending a prompt, and taking the outcome of the job it
 * started. An outcome can arrive three ways (live event, job poll, feed record); the first
 * one wins and the others do nothing until a new job is under way.
 */
export function createChartGeneration({
  store,
  notices,
  generate,
  logger = consoleLogger,
  newId = () => newBlockId(),
}: ChartGenerationDeps): ChartGeneration {
  /** The current generation's outcome has been taken. */
  let handled = false;
  /** What the current generation was asked; its result block shows it. */
  let question = "";

  // A new job opens a new generation: the next outcome to arrive, of either job, is taken.
  // A start answer without a job leaves the flag as it was.
  const setCurrentJob = (jobId: string | null) => {
    if (jobId !== null) {
      handled = false;
    }
    store.set(currentChartJobAtom, jobId);
  };

  return {
    submitChartRequest: async (prompt, provider) => {
      store.set(generationErrorAtom, null);
      store.set(generationStatusAtom, "pending");
      let answer;
      try {
        answer = await generate.execute(chartRequestFor(prompt, provider));
      } catch (error) {
        logger.error("[studio] the chart generation could not start", error);
        store.set(generationStatusAtom, "failed");
        notices.error({
          title: "Error al generar gráficos",
          description:
            error instanceof AppError && error.message !== ""
              ? error.message
              : "Ocurrió un error inesperado",
        });
        return false;
      }
      const jobId = typeof answer?.jobId === "string" && answer.jobId !== "" ? answer.jobId : null;
      if (jobId !== null) {
        question = prompt;
      }
      setCurrentJob(jobId);
      store.set(generationStatusAtom, "processing");
      notices.success({
        title: "Gráficos en proceso",
        description: answer?.message || "La generación de gráficos ha comenzado",
      });
      return true;
    },

    acceptChartResult: (result: ChartResult) => {
      if (handled) {
        return;
      }
      handled = true;
      store.set(chartBlocksAtom, (blocks) => [...blocks, { id: newId(), question, data: result }]);
      store.set(generationErrorAtom, null);
      store.set(currentChartJobAtom, null);
      store.set(generationStatusAtom, "completed");
      notices.success({
        title: "Graficos generados",
        description: result.reply || "Graficos generados correctamente",
      });
    },

    failChartResult: (message: string) => {
      if (handled) {
        return;
      }
      handled = true;
      store.set(generationErrorAtom, message);
      store.set(currentChartJobAtom, null);
      store.set(generationStatusAtom, "failed");
      notices.error({ title: "Error al generar graficos", description: message });
    },
  };
}
