import { listLoader } from "../../../core/async";
import { consoleLogger, type Logger } from "../../../core/logging";
import type { AppStore } from "../../../core/state";
import type { DataVisualizerService } from "../api/DataVisualizerService";
import type {
  BlockSaveState,
  ChartBlock,
  SavedChart,
  SavedChartSummary,
} from "../domain/chartModel";
import { saveRequestOf } from "../domain/chartResults";
import {
  blockSaveStatusAtom,
  chartBlocksAtom,
  savedChartsAtom,
  savedChartsStatusAtom,
} from "../state/studioAtoms";

type SavedChartsService = Pick<
  DataVisualizerService,
  "listSavedCharts" | "saveChart" | "getSavedChart" | "deleteSavedChart"
>;

/** The studio's history; each operation stands on its own, so it can be handed out. */
export interface SavedChartsExecutor {
  /** Loads the saved list; shared while it runs, never rejects, keeps the list on failure. */
  load: () => Promise<readonly SavedChartSummary[]>;
  /**
   * Saves a block's result. The new saved chart goes first in the list whether or not the
   * list was loaded (the next load replaces it with the backend's). A failure marks the
   * block "FAILED" and is raised.
   */
  save: (block: ChartBlock) => Promise<SavedChartSummary>;
  /** Reads a saved result every time: it may have been deleted elsewhere. */
  get: (id: string) => Promise<SavedChart>;
  /**
   * Deletes a saved result; only once the backend accepted does it leave the list, and the
   * block it was saved from can be saved again.
   */
  remove: (id: string) => Promise<void>;
  /** Writes one block's entry of the save status map. */
  setBlock: (blockId: string, state: BlockSaveState) => void;
}

/**
 * The saved list, saving a result block, opening and deleting a saved result. Saves and
 * deletes are not serialised; each updates the state when its request ends.
 */
export function createSavedChartsExecutor(
  service: SavedChartsService,
  store: AppStore,
  logger: Logger = consoleLogger,
): SavedChartsExecutor {
  const setBlock = (blockId: string, state: BlockSaveState) =>
    store.set(blockSaveStatusAtom, (states) => ({ ...states, [blockId]: state }));

  return {
    load: listLoader({
      store,
      cell: savedChartsAtom,
      status: savedChartsStatusAtom,
      keepLoaded: true,
      read: () => service.listSavedCharts(),
      onFailure: (error) => logger.warn("[studio] no se pudo cargar el historial", error),
    }).reload,

    save: async (block) => {
      setBlock(block.id, { status: "SAVING" });
      let saved: SavedChartSummary;
      try {
        saved = await service.saveChart(saveRequestOf(block));
      } catch (error) {
        setBlock(block.id, { status: "FAILED" });
        throw error;
      }
      setBlock(block.id, { status: "SAVED", savedId: saved.id });
      store.set(savedChartsAtom, (items) => [saved, ...items]);
      return saved;
    },

    get: (id) => service.getSavedChart(id),

    remove: async (id) => {
      await service.deleteSavedChart(id);
      store.set(savedChartsAtom, (items) => items.filter((item) => item.id !== id));
      const states = store.get(blockSaveStatusAtom);
      const block = store.get(chartBlocksAtom).find((b) => states[b.id]?.savedId === id);
      if (block !== undefined) {
        setBlock(block.id, { status: "UNSAVED" });
      }
    },

    setBlock,
  };
}
