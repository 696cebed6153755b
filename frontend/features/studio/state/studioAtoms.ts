import { atom, type Atom } from "jotai";
import { userScopedAtom } from "../../../core/state";
import { saveStateOf } from "../domain/chartResults";
import type {
  AnalysisTopic,
  BlockSaveState,
  ChartBlock,
  GenerationStatus,
  LoadStatus,
  SavedChartSummary,
} from "../domain/chartModel";

// The studio's page-wide state: the use cases and the live effects write it through the
// page's one store and the screens redraw from it. It lasts for the page's life (leaving the
// studio and coming back shows it unchanged) and belongs to the signed-in user.

export const generationStatusAtom = userScopedAtom<GenerationStatus>("idle");
/** The job whose outcome the studio waits for, or null. */
export const currentChartJobAtom = userScopedAtom<string | null>(null);
export const generationErrorAtom = userScopedAtom<string | null>(null);
/** Accepted results, oldest first; only ever appended. */
export const chartBlocksAtom = userScopedAtom<readonly ChartBlock[]>([]);

export interface GuideState {
  status: LoadStatus;
  topics: readonly AnalysisTopic[];
}
export const guideStateAtom = userScopedAtom<GuideState>({ status: "IDLE", topics: [] });

export interface SavedChartsState {
  status: LoadStatus;
  /** Newest first, as the backend orders them. */
  items: readonly SavedChartSummary[];
}
export const savedChartsStateAtom = userScopedAtom<SavedChartsState>({
  status: "IDLE",
  items: [],
});

/** By `ChartBlock.id`; a block without an entry is unsaved. */
export const blockSaveStatusAtom = userScopedAtom<Readonly<Record<string, BlockSaveState>>>({});

/** A question for the prompt box to take, or null. */
export const promptPrefillAtom = userScopedAtom<string | null>(null);

const blockSaveStateCells = new Map<string, Atom<BlockSaveState>>();

/**
 * One block's save state, "UNSAVED" until a save starts. The same cell is answered for the
 * same block, so a screen may ask for it on every render.
 */
export function blockSaveStateAtom(blockId: string): Atom<BlockSaveState> {
  let cell = blockSaveStateCells.get(blockId);
  if (cell === undefined) {
    cell = atom((get) => saveStateOf(get(blockSaveStatusAtom), blockId));
    blockSaveStateCells.set(blockId, cell);
  }
  return cell;
}
