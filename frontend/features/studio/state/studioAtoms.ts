import { atom, type Atom, type PrimitiveAtom, type WritableAtom } from "jotai";
import type { LoadStatus } from "../../../core/async";
import { userScopedAtom } from "../../../core/state";
import { saveStateOf } from "../domain/chartResults";
import type {
  AnalysisTopic,
  BlockSaveState,
  ChartBlock,
  GenerationStatus,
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

/**
 * A list and how its load stands, seen as one value. The list and the status are cells of
 * their own, so the list loader writes them as it writes any list; screens and tests read
 * and set both at once through this view.
 */
function listStateAtom<K extends string, T>(
  field: K,
  items: PrimitiveAtom<readonly T[]>,
  status: PrimitiveAtom<LoadStatus>,
): WritableAtom<ListState<K, T>, [ListState<K, T>], void> {
  return atom(
    (get) => ({ status: get(status), [field]: get(items) }) as ListState<K, T>,
    (_get, set, next: ListState<K, T>) => {
      set(items, next[field]);
      set(status, next.status);
    },
  );
}

type ListState<K extends string, T> = { status: LoadStatus } & Record<K, readonly T[]>;

export const guideTopicsAtom = userScopedAtom<readonly AnalysisTopic[]>([]);
export const guideStatusAtom = userScopedAtom<LoadStatus>("IDLE");
export const guideStateAtom = listStateAtom("topics", guideTopicsAtom, guideStatusAtom);

/** Newest first, as the backend orders them. */
export const savedChartsAtom = userScopedAtom<readonly SavedChartSummary[]>([]);
export const savedChartsStatusAtom = userScopedAtom<LoadStatus>("IDLE");
export const savedChartsStateAtom = listStateAtom("items", savedChartsAtom, savedChartsStatusAtom);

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
