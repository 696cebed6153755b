import type {
  FeedRecordHandler,
  LiveEffectsExtension,
  LiveEffectsTable,
  LiveEventHandler,
} from "./types";

/**
 * Joins the parts into one table. Event handlers add up, in the order of the parts: the
 * shell records every job state it hears of, and a feature adds what the event means to it.
 * A record handler replaces an earlier part's of the same type: the shell gives the generic
 * notice, and a feature that arrives takes over its own type's notices.
 */
export function composeLiveEffects(...parts: readonly LiveEffectsExtension[]): LiveEffectsTable {
  const events: Record<string, LiveEventHandler[]> = {};
  const records: Record<string, FeedRecordHandler> = {};
  for (const part of parts) {
    for (const [name, handle] of Object.entries(part.events ?? {})) {
      (events[name] ??= []).push(handle);
    }
    Object.assign(records, part.records);
  }
  return {
    events,
    records,
    pollers: parts.flatMap((part) => part.pollers ?? []),
    onSignedIn: parts.flatMap((part) => part.onSignedIn ?? []),
    jobPollers: parts.flatMap((part) => part.jobPollers ?? []),
  };
}
