import type { NotificationRecord } from "../jobs";
import type { Notices } from "../notices";

/**
 * What a live-effect handler may use. The feed's record of known job states is shared by
 * live events and feed records, so that each job state is acted on once: a handler that
 * sees a job's state reports it with `markSeen` and asks for a feed refresh.
 */
export interface LiveEffectsContext {
  /** Records a job state as acted on; ignored without a resource identifier. */
  markSeen(type: string, resourceId: string | undefined, status: string | undefined): void;
  /** Refreshes the notifications feed shortly, once for a burst of calls. */
  refreshFeedSoon(): void;
  notices: Notices;
  /** The signed-in user's identifier as it is now, or null. */
  currentUserId(): string | number | null;
}

/**
 * Handles one server event; `payload` is the event's JSON data, already parsed. Work it
 * starts is not awaited: events are handled in arrival order and may complete in any.
 */
export type LiveEventHandler = (
  payload: unknown,
  context: LiveEffectsContext,
) => void | Promise<void>;

/**
 * Handles a feed record whose job state was first seen through the feed (the stream was
 * down or has just come back). Awaited: a polling pass handles records one at a time,
 * oldest first.
 */
export type FeedRecordHandler = (
  record: NotificationRecord,
  context: LiveEffectsContext,
) => void | Promise<void>;

/** Work run at the end of every fallback polling pass, for example a tracker's own poll. */
export type PassPoller = () => Promise<void>;

/** What one part of the interface adds to the live effects. */
export interface LiveEffectsExtension {
  /** By server event name, for example "chart-generation". */
  events?: Readonly<Record<string, LiveEventHandler>>;
  /** By notification type, for example "chart_generation". */
  records?: Readonly<Record<string, FeedRecordHandler>>;
  pollers?: readonly PassPoller[];
}

/** Every handler of the signed-in live effects, one per event name and per record type. */
export interface LiveEffectsTable {
  events: Readonly<Record<string, LiveEventHandler>>;
  records: Readonly<Record<string, FeedRecordHandler>>;
  pollers: readonly PassPoller[];
}

/**
 * The notifications feed as the live effects drive it: started while a token is present,
 * reset when it goes, synced by polling passes, and told which job states events announced.
 */
export interface LiveFeed {
  start(): Promise<void>;
  reset(): void;
  /** The records whose job state had not been seen yet, oldest first. */
  sync(): Promise<NotificationRecord[]>;
  markSeen(type: string, resourceId: string | undefined, status: string | undefined): void;
}
