// The chart studio: what the app wiring uses. It puts `createStudioExecutors(...)` into the
// executor registry and adds `studioLiveEffects(registry)` to the live-effects table; the
// screens read `studioFacade` from the registry.

export type { StudioFacade, ChartOutcome } from "./usecases/StudioFacade";
export {
  createStudioExecutors,
  type StudioCollaborators,
  type StudioExecutors,
} from "./usecases/studioExecutors";
export { studioLiveEffects } from "./usecases/studioLiveEffects";
