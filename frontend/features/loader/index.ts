// Data loading: what the app wiring uses. It mounts `LoaderSection` and `LoaderPage` under
// "/loader", puts `createLoaderExecutors(...)` into the executor registry, and adds
// `loaderLiveEffects(registry)` to the live-effects table.

export { LoaderSection } from "./ui/LoaderSection";
export { LoaderPage } from "./ui/LoaderPage";
export {
  createLoaderExecutors,
  type LoaderCollaborators,
  type LoaderExecutors,
} from "./usecases/loaderExecutors";
export { loaderLiveEffects } from "./usecases/ingestionLiveEffects";
