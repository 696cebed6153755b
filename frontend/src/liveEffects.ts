import { composeLiveEffects, type LiveEffectsTable } from "../core/live";
import { loaderLiveEffects } from "../features/loader";
import { schemaLiveEffects } from "../features/schemas";
import { shellLiveEffects } from "../features/shell";
import { studioLiveEffects } from "../features/studio";
import type { ExecutorRegistry } from "./executorRegistry";

/**
 * Every handler of the signed-in live effects. Each feature adds its part after the shell's
 * and takes over its own job type from the shell's generic handling. The handlers use the
 * registry the screens use, so an event reaches the tracker they fill.
 */
export function createLiveEffects(registry: ExecutorRegistry): LiveEffectsTable {
  return composeLiveEffects(
    shellLiveEffects,
    // New data in the model changes what the analysis guide offers.
    loaderLiveEffects(registry, {
      loadAnalysisGuide: () => registry.studioFacade.loadAnalysisGuide(),
    }),
    schemaLiveEffects(registry),
    studioLiveEffects(registry),
  );
}
