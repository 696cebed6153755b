export { composeLiveEffects } from "./composeLiveEffects";
export { showGenericNotice } from "./genericNotice";
export { createStreamWatch } from "./streamWatch";
export { isPayloadObject, objectOf, textOf, type PayloadObject } from "./payload";
export type {
  FeedRecordHandler,
  JobPoller,
  LiveEffectsContext,
  LiveEffectsExtension,
  LiveEffectsTable,
  LiveEventHandler,
  LiveFeed,
  PassPoller,
  SignedInHook,
  StreamState,
  StreamWatch,
} from "./types";
