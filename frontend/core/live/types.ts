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

/**
 * Work run once per signed-in visit, as soon as an access token is present (for example
 * resuming jobs a previous run left pending). Not awaited; a failure is logged.
 */
export type SignedInHook = (context: LiveEffectsContext) => void | Promise<void>;

/** What a job poller knows of the event stream. */
export interface StreamState {
  /** Live events cannot be relied on (the stream is reconnecting, refused or absent). */
  down: boolean;
  /** How many times the stream came back after being down, during this visit. */
  reconnects: number;
}

/** The event stream's state as it is now, and every change of it. */
export interface StreamWatch {
  current(): StreamState;
  /** Called on each change; answers the unsubscribe function. */
  subscribe(listener: (state: StreamState) => void): () => void;
}

/**
 * A poller with timers of its own (for example one job's status every few seconds while the
 * stream is down, and once after it reconnects). Started when the signed-in effects start,
 * with a token; answers the function that stops it, called when they end.
 */
export type JobPoller = (stream: StreamWatch, context: LiveEffectsContext) => () => void;

/** What one part of the interface adds to the live effects. */
export interface LiveEffectsExtension {
  /**
   * By server event name, for example "chart-generation". Added after the handlers earlier
   * parts gave the same event, so the shell's bookkeeping of every event stays in place.
   */
  events?: Readonly<Record<string, LiveEventHandler>>;
  /** By notification type, for example "chart_generation"; replaces an earlier part's. */
  records?: Readonly<Record<string, FeedRecordHandler>>;
  pollers?: readonly PassPoller[];
  onSignedIn?: readonly SignedInHook[];
  jobPollers?: readonly JobPoller[];
}

/** Every handler of the signed-in live effects. */
export interface LiveEffectsTable {
  /** By event name, in the order of the parts: each runs, whatever the others do. */
  events: Readonly<Record<string, readonly LiveEventHandler[]>>;
  /** One per record type: the last part's. */
  records: Readonly<Record<string, FeedRecordHandler>>;
  pollers: readonly PassPoller[];
  onSignedIn: readonly SignedInHook[];
  jobPollers: readonly JobPoller[];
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
