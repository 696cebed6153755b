export { composeLiveEffects } from "./composeLiveEffects";
export { showGenericNotice } from "./genericNotice";
export { isPayloadObject, objectOf, textOf, type PayloadObject } from "./payload";
export type {
  FeedRecordHandler,
  LiveEffectsContext,
  LiveEffectsExtension,
  LiveEffectsTable,
  LiveEventHandler,
  LiveFeed,
  PassPoller,
} from "./types";
