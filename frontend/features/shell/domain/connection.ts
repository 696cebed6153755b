export const ConnectionState = {
  CONNECTING: "connecting",
  CONNECTED: "connected",
  RECONNECTING: "reconnecting",
  UNAUTHORIZED: "unauthorized",
  UNAVAILABLE: "unavailable",
} as const;

/**
 * Whether live events cannot be relied on. The first "connecting" still counts as up, so
 * nothing is polled while the stream opens; "unavailable" stays down for the whole session.
 */
export function isStreamDown(state: string): boolean {
  return state !== ConnectionState.CONNECTED && state !== ConnectionState.CONNECTING;
}

/** How the reconnect count follows the stream's states. */
export interface ReconnectTracking {
  previous: string;
  lossNoted: boolean;
  count: number;
}

export const initialReconnectTracking: ReconnectTracking = {
  previous: ConnectionState.CONNECTING,
  lossNoted: false,
  count: 0,
};

/**
 * The tracking after the stream reports `state`. A loss is noted on "reconnecting" or
 * "unauthorized", or on "connecting" right after "connected"; the next "connected" clears
 * it and counts one recovery. The first connection therefore never counts.
 */
export function trackReconnects(tracking: ReconnectTracking, state: string): ReconnectTracking {
  let { lossNoted, count } = tracking;
  const lost =
    state === ConnectionState.RECONNECTING ||
    state === ConnectionState.UNAUTHORIZED ||
    (state === ConnectionState.CONNECTING && tracking.previous === ConnectionState.CONNECTED);
  if (lost) {
    lossNoted = true;
  } else if (state === ConnectionState.CONNECTED && lossNoted) {
    lossNoted = false;
    count += 1;
  }
  return { previous: state, lossNoted, count };
}
