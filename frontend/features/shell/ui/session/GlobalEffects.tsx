import { useAtomValue, useStore } from "jotai";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { HostEventStreamBridge } from "../../../../core/host";
import {
  createStreamWatch,
  type LiveEffectsContext,
  type LiveEffectsTable,
  type LiveEventHandler,
  type LiveFeed,
} from "../../../../core/live";
import type { Notices } from "../../../../core/notices";
import {
  SessionStore,
  sessionAtom,
  signOut,
  userAtom,
  type LocalSessionStore,
} from "../../../../core/session";
import {
  ConnectionState,
  initialReconnectTracking,
  isStreamDown,
  trackReconnects,
} from "../../domain/connection";
import { connectionStateAtom } from "../../state/connectionAtoms";
import { DebouncedFeedRefresh, FEED_REFRESH_DELAY_MS } from "../../usecases/DebouncedFeedRefresh";
import { handleFeedRecords, runFallbackPass } from "../../usecases/fallbackPass";

/** While live events cannot be relied on, the feed is polled this often. */
export const FALLBACK_POLL_MS = 3000;

export interface GlobalEffectsDeps {
  /** The notifications feed: started with the session, its seen states shared with events. */
  feed: LiveFeed;
  stream: Pick<HostEventStreamBridge, "isAvailable" | "start" | "on" | "onStatus">;
  /** Renews the access token; rejects when the backend refuses the refresh pair. */
  refreshToken: () => Promise<void>;
  sessions: Pick<LocalSessionStore, "clear">;
  notices: Notices;
  pollIntervalMs: number;
  refreshDelayMs: number;
}

/** The collaborators the app wiring hands over; the rest has page-wide defaults. */
type WiredDeps = "feed" | "stream" | "refreshToken" | "notices";

const DEFAULT_DEPS: Omit<GlobalEffectsDeps, WiredDeps> = {
  sessions: SessionStore,
  pollIntervalMs: FALLBACK_POLL_MS,
  refreshDelayMs: FEED_REFRESH_DELAY_MS,
};

interface GlobalEffectsProps {
  /** The live-effects handlers of every part of the interface. */
  table: LiveEffectsTable;
  deps: Partial<GlobalEffectsDeps> & Pick<GlobalEffectsDeps, WiredDeps>;
}

/**
 * The signed-in effects, alive exactly as long as the signed-in layout: the notifications
 * feed, the host's event stream and its handlers, the token refresh when the stream is
 * refused, and polling while the stream is down. Renders nothing.
 */
export function GlobalEffects({ table, deps: overrides }: GlobalEffectsProps) {
  const deps = useMemo(() => ({ ...DEFAULT_DEPS, ...overrides }), [overrides]);
  const { feed, stream, refreshToken, sessions, notices, pollIntervalMs, refreshDelayMs } = deps;
  const store = useStore();
  const token = useAtomValue(sessionAtom)?.accessToken ?? "";
  const hasToken = token !== "";
  const down = isStreamDown(useAtomValue(connectionStateAtom));
  const [reconnects, setReconnects] = useState(0);
  const tracking = useRef(initialReconnectTracking);
  const active = useRef(true);
  const signedInHooksRan = useRef(false);
  const [streamWatch] = useState(() => createStreamWatch({ down, reconnects: 0 }));

  // The handlers ask for refreshes through the context, and the refresh hands the records
  // it brings to the handlers with that context: the ref closes the circle.
  const refresher = useRef<DebouncedFeedRefresh | null>(null);
  const context = useMemo<LiveEffectsContext>(
    () => ({
      markSeen: (type, resourceId, status) => feed.markSeen(type, resourceId, status),
      refreshFeedSoon: () => refresher.current?.request(),
      notices,
      currentUserId: () => store.get(userAtom)?.id ?? null,
    }),
    [feed, notices, store],
  );
  useEffect(() => {
    const refresh = new DebouncedFeedRefresh(
      feed,
      (records) => handleFeedRecords(records, { table, context, isActive: () => active.current }),
      refreshDelayMs,
    );
    refresher.current = refresh;
    return () => {
      refresh.cancel();
      if (refresher.current === refresh) {
        refresher.current = null;
      }
    };
  }, [feed, table, context, refreshDelayMs]);

  useEffect(() => {
    active.current = true;
    return () => {
      active.current = false;
      // The next signed-in visit starts from a stream that is still opening.
      store.set(connectionStateAtom, ConnectionState.CONNECTING);
    };
  }, [store]);

  // 1. The notifications feed follows the presence of the access token.
  useEffect(() => {
    if (!hasToken) {
      feed.reset();
      return;
    }
    feed.start().catch((error: unknown) => {
      console.error("[notifications] could not load the feed", error);
    });
    return () => feed.reset();
  }, [hasToken, feed]);

  // 2 and 3. The stream is opened with every new token, and its subscriptions are keyed to
  // the token too. They are made first, so that no state the host reports is missed.
  useEffect(() => {
    if (token === "") {
      return;
    }
    if (!stream.isAvailable()) {
      store.set(connectionStateAtom, ConnectionState.UNAVAILABLE);
      return;
    }
    const onStatus = (state: string) => {
      tracking.current = trackReconnects(tracking.current, state);
      store.set(connectionStateAtom, state);
      setReconnects(tracking.current.count);
    };
    const onUnauthorized = () => {
      // A new token changes the session cell, which reopens the stream with it.
      refreshToken().catch((error: unknown) => {
        console.error("[sse] the token could not be refreshed; signing out", error);
        sessions.clear();
        signOut(store);
      });
    };
    const unsubscribe = [
      stream.onStatus(onStatus),
      stream.on("unauthorized", onUnauthorized),
      ...Object.entries(table.events)
        .filter(([name]) => name !== "unauthorized")
        .map(([name, handlers]) =>
          stream.on(name, (data) => dispatch(name, handlers, data, context)),
        ),
    ];
    stream.start(token);
    return () => {
      for (const stop of unsubscribe) stop();
    };
  }, [token, stream, table, context, refreshToken, sessions, store]);

  // 4. Once per signed-in visit, as soon as a token is present: the features' start-up work.
  useEffect(() => {
    if (!hasToken || signedInHooksRan.current) {
      return;
    }
    signedInHooksRan.current = true;
    for (const hook of table.onSignedIn) {
      Promise.resolve()
        .then(() => hook(context))
        .catch((error: unknown) => console.error("[live] signed-in start-up failed", error));
    }
  }, [hasToken, table, context]);

  // 5. Job pollers keep their own timers; they learn of the stream's state through the watch.
  useEffect(() => {
    streamWatch.publish({ down, reconnects });
  }, [streamWatch, down, reconnects]);
  useEffect(() => {
    if (!hasToken) {
      return;
    }
    const stops = table.jobPollers.map((start) => start(streamWatch.watch, context));
    return () => {
      for (const stop of stops) stop();
    };
  }, [hasToken, table, streamWatch, context]);

  // 6. Fallback polling while the stream is down, and one catch-up pass after a reconnect.
  const pass = useCallback(
    () => runFallbackPass({ feed, table, context, isActive: () => active.current }),
    [feed, table, context],
  );
  useEffect(() => {
    if (!hasToken) {
      return;
    }
    if (down) {
      void pass();
      const timer = setInterval(() => void pass(), pollIntervalMs);
      return () => clearInterval(timer);
    }
    if (reconnects > 0) {
      void pass();
    }
  }, [hasToken, down, reconnects, pass, pollIntervalMs]);

  return null;
}

/**
 * Parses one event's JSON text and hands it to each of its handlers in turn; a failure is
 * logged and does not keep the next handler from running.
 */
function dispatch(
  name: string,
  handlers: readonly LiveEventHandler[],
  data: string,
  context: LiveEffectsContext,
) {
  let payload: unknown;
  try {
    payload = JSON.parse(data);
  } catch (error) {
    console.error(`[${name}] failed to parse SSE payload`, error);
    return;
  }
  for (const handle of handlers) {
    try {
      const outcome = handle(payload, context);
      if (outcome instanceof Promise) {
        outcome.catch((error: unknown) => console.error(`[${name}] handler failed`, error));
      }
    } catch (error) {
      console.error(`[${name}] handler failed`, error);
    }
  }
}
