import { composeLiveEffects } from "../core/live";
import { loaderExecutors, loaderLiveEffects } from "../loader";
import { shellLiveEffects } from "../shell/usecases/shellLiveEffects";

/**
 * Every handler of the signed-in live effects. Each feature adds its part after the shell's
 * and takes over its own job type from the shell's generic handling.
 */
export const liveEffects = composeLiveEffects(
  shellLiveEffects,
  // The same registry the loader's screens use, so an event reaches the tracker they fill.
  loaderLiveEffects(loaderExecutors),
);
