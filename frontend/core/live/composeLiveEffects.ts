import type {
  FeedRecordHandler,
  LiveEffectsExtension,
  LiveEffectsTable,
  LiveEventHandler,
} from "./types";

/**
 * Joins the parts' handlers into one table. A later part replaces an earlier part's handler
 * of the same event or type: the shell gives the generic handling of every type, and a
 * feature that arrives takes over its own type with its full handling.
 */
export function composeLiveEffects(...parts: readonly LiveEffectsExtension[]): LiveEffectsTable {
  const events: Record<string, LiveEventHandler> = {};
  const records: Record<string, FeedRecordHandler> = {};
  for (const part of parts) {
    Object.assign(events, part.events);
    Object.assign(records, part.records);
  }
  return { events, records, pollers: parts.flatMap((part) => part.pollers ?? []) };
}
