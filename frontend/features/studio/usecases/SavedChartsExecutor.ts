import type { SingleFlight } from "../../../core/async";
import type { AppStore } from "../../../core/state";
import type { DataVisualizerService, StudioLogger } from "../api/DataVisualizerService";
import type {
  BlockSaveState,
  ChartBlock,
  SavedChart,
  SavedChartSummary,
} from "../domain/chartModel";
import { saveRequestOf } from "../domain/chartResults";
import { blockSaveStatusAtom, chartBlocksAtom, savedChartsStateAtom } from "../state/studioAtoms";
import { statusListLoader } from "./statusListLoader";

type SavedChartsService = Pick<
  DataVisualizerService,
  "listSavedCharts" | "saveChart" | "getSavedChart" | "deleteSavedChart"
>;

/**
 * The studio's history: the saved list, saving a result block, opening and deleting a
 * saved result. Saves and deletes are not serialised; each updates the state when its
 * request ends.
 */
export class SavedChartsExecutor {
  /** Loads the saved list; shared while it runs, never rejects, keeps the list on failure. */
  readonly load: SingleFlight<void>;
  private readonly service: SavedChartsService;
  private readonly store: AppStore;

  constructor(service: SavedChartsService, store: AppStore, logger: StudioLogger = console) {
    this.service = service;
    this.store = store;
    this.load = statusListLoader({
      store,
      cell: savedChartsStateAtom,
      field: "items",
      read: () => service.listSavedCharts(),
      onFailure: (error) => logger.warn("[studio] no se pudo cargar el historial", error),
    });
  }

  /**
   * Saves a block's result. The new saved chart goes first in the list whether or not the
   * list was loaded (the next load replaces it with the backend's). A failure marks the
   * block "FAILED" and is raised.
   */
  async save(block: ChartBlock): Promise<SavedChartSummary> {
    this.setBlock(block.id, { status: "SAVING" });
    let saved: SavedChartSummary;
    try {
      saved = await this.service.saveChart(saveRequestOf(block));
    } catch (error) {
      this.setBlock(block.id, { status: "FAILED" });
      throw error;
    }
    this.setBlock(block.id, { status: "SAVED", savedId: saved.id });
    this.store.set(savedChartsStateAtom, (state) => ({ ...state, items: [saved, ...state.items] }));
    return saved;
  }

  /** Reads a saved result every time: it may have been deleted elsewhere. */
  get(id: string): Promise<SavedChart> {
    return this.service.getSavedChart(id);
  }

  /**
   * Deletes a saved result; only once the backend accepted does it leave the list, and the
   * block it was saved from can be saved again.
   */
  async remove(id: string): Promise<void> {
    await this.service.deleteSavedChart(id);
    this.store.set(savedChartsStateAtom, (state) => ({
      ...state,
      items: state.items.filter((item) => item.id !== id),
    }));
    const states = this.store.get(blockSaveStatusAtom);
    const block = this.store.get(chartBlocksAtom).find((b) => states[b.id]?.savedId === id);
    if (block !== undefined) {
      this.setBlock(block.id, { status: "UNSAVED" });
    }
  }

  /** Writes one block's entry of the save status map. */
  setBlock(blockId: string, state: BlockSaveState): void {
    this.store.set(blockSaveStatusAtom, (states) => ({ ...states, [blockId]: state }));
  }
}
