import { act, render } from "@testing-library/react";
import { Provider, createStore } from "jotai";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { composeLiveEffects, type StreamWatch } from "../../../../core/live";
import type { NotificationRecord } from "../../../../core/jobs";
import { sessionAtom, signIn, userAtom } from "../../../../core/session";
import { sampleSession } from "../../../../core/testing/sessionFixtures";
import { connectionStateAtom } from "../../state/connectionAtoms";
import { recordingNotices } from "../../../../core/testing/liveContext";
import { notificationRecord } from "../../../../core/testing/notificationRecords";
import { shellLiveEffects } from "../../usecases/shellLiveEffects";
import { GlobalEffects } from "./GlobalEffects";

/** The host's event stream as the page sees it: subscriptions by page event, and `emit`. */
function fakeStream(available: boolean) {
  const listeners = new Map<string, Set<(data: string) => void>>();
  const subscribe = (event: string, callback: (data: string) => void) => {
    const set = listeners.get(event) ?? new Set();
    listeners.set(event, set);
    set.add(callback);
    return () => void set.delete(callback);
  };
  return {
    isAvailable: () => available,
    start: vi.fn<(token: string) => void>(),
    on: (name: string, callback: (data: string) => void) => subscribe(`sse:${name}`, callback),
    onStatus: (callback: (state: string) => void) => subscribe("sse:status", callback),
    emit: (event: string, data: string) =>
      act(() => {
        for (const callback of [...(listeners.get(event) ?? [])]) callback(data);
      }),
    subscriptions: () => [...listeners.values()].reduce((sum, set) => sum + set.size, 0),
  };
}

function fakeFeed(answers: NotificationRecord[][] = []) {
  return {
    start: vi.fn(async () => {}),
    reset: vi.fn(),
    sync: vi.fn(async () => answers.shift() ?? []),
    markSeen: vi.fn(),
  };
}

function mount({
  host = true,
  answers = [] as NotificationRecord[][],
  refresh = async () => {},
  table = composeLiveEffects(shellLiveEffects),
  signedIn = true,
} = {}) {
  const store = createStore();
  if (signedIn) signIn(sampleSession(), store);
  const stream = fakeStream(host);
  const feed = fakeFeed(answers);
  const { notices, shown } = recordingNotices();
  const sessions = { clear: vi.fn() };
  const deps = {
    stream,
    feed,
    notices,
    sessions,
    refreshToken: vi.fn(refresh),
  };
  const view = render(
    <Provider store={store}>
      <GlobalEffects table={table} deps={deps} />
    </Provider>,
  );
  return { ...view, store, stream, feed, shown, sessions, deps };
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("GlobalEffects outside the desktop host", () => {
  it("marks the stream unavailable and polls the feed at once and every 3 seconds", async () => {
    const record = notificationRecord({ title: "Gráfico listo", status: "COMPLETED" });
    const { store, stream, feed, shown, unmount } = mount({ host: false, answers: [[], [record]] });
    await advance(0);
    expect(store.get(connectionStateAtom)).toBe("unavailable");
    expect(stream.start).not.toHaveBeenCalled();
    expect(feed.start).toHaveBeenCalledTimes(1);
    expect(feed.sync).toHaveBeenCalledTimes(1);

    await advance(2999);
    expect(feed.sync).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(feed.sync).toHaveBeenCalledTimes(2);
    expect(shown).toEqual([["success", "Gráfico listo", "Ventas por región"]]);
    await advance(6000);
    expect(feed.sync).toHaveBeenCalledTimes(4);

    unmount();
    expect(feed.reset).toHaveBeenCalled();
    await advance(9000);
    expect(feed.sync).toHaveBeenCalledTimes(4);
  });
});

describe("GlobalEffects inside the desktop host", () => {
  it("opens the stream with the token, follows its state, and polls only while it is down", async () => {
    const { store, stream, feed } = mount();
    const token = store.get(sessionAtom)?.accessToken;
    expect(stream.start.mock.calls).toEqual([[token]]);

    await stream.emit("sse:status", "connecting");
    await stream.emit("sse:status", "connected");
    await advance(10_000);
    expect(store.get(connectionStateAtom)).toBe("connected");
    expect(feed.sync).not.toHaveBeenCalled();

    await stream.emit("sse:status", "reconnecting");
    await advance(0);
    expect(feed.sync).toHaveBeenCalledTimes(1);
    await advance(3000);
    expect(feed.sync).toHaveBeenCalledTimes(2);

    // Back up after a loss: one catch-up pass, then no timer.
    await stream.emit("sse:status", "connected");
    await advance(0);
    expect(feed.sync).toHaveBeenCalledTimes(3);
    await advance(10_000);
    expect(feed.sync).toHaveBeenCalledTimes(3);
  });

  it("keys the subscriptions to the token and hands parsed events to the table", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { store, stream, feed, unmount } = mount();
    const perToken = stream.subscriptions();
    expect(perToken).toBe(6); // status, unauthorized and the four job events

    store.set(sessionAtom, { accessToken: "at-2", refreshToken: "rt", refreshCode: "rc" });
    await advance(0);
    expect(stream.start).toHaveBeenLastCalledWith("at-2");
    expect(stream.subscriptions()).toBe(perToken);

    await stream.emit("sse:chart-generation", '{"JobID":"Job-7","Status":"FAILED"}');
    expect(feed.markSeen).toHaveBeenCalledTimes(1);
    expect(feed.markSeen).toHaveBeenCalledWith("chart_generation", "Job-7", "FAILED");
    await advance(800);
    expect(feed.sync).toHaveBeenCalledTimes(1);

    await stream.emit("sse:ingestion.completed", "{not json");
    expect(error).toHaveBeenCalledWith(
      "[ingestion.completed] failed to parse SSE payload",
      expect.any(SyntaxError),
    );
    expect(feed.markSeen).toHaveBeenCalledTimes(1);

    unmount();
    expect(stream.subscriptions()).toBe(0);
  });

  it("acts on the records an event's feed refresh brings, by their type's handler", async () => {
    // The stream is up but missed the outcome: only the refresh after a progress event
    // brings it.
    const outcome = notificationRecord({ status: "FAILED", title: "Gráficos", message: "Falló" });
    const handled: string[] = [];
    const table = composeLiveEffects(shellLiveEffects, {
      records: { chart_generation: (record) => void handled.push(record.status) },
    });
    const { stream, feed } = mount({ table, answers: [[outcome]] });
    await stream.emit("sse:status", "connected");
    await stream.emit("sse:chart-generation", '{"JobID":"job-1","Status":"PROCESSING"}');
    await advance(799);
    expect(feed.sync).not.toHaveBeenCalled();
    await advance(1);
    expect(feed.sync).toHaveBeenCalledTimes(1);
    expect(handled).toEqual(["FAILED"]);
  });

  it("refreshes the token when the stream is refused and stays signed in when that works", async () => {
    const { store, stream, sessions, deps } = mount();
    await stream.emit("sse:unauthorized", "");
    await advance(0);
    expect(deps.refreshToken).toHaveBeenCalledTimes(1);
    expect(sessions.clear).not.toHaveBeenCalled();
    expect(store.get(userAtom)).not.toBeNull();
  });

  it("clears the stored session and signs out when the refresh is refused too", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { store, stream, sessions } = mount({
      refresh: () => Promise.reject(new Error("Failed to refresh token")),
    });
    await stream.emit("sse:unauthorized", "");
    await advance(0);
    expect(sessions.clear).toHaveBeenCalledTimes(1);
    expect(store.get(userAtom)).toBeNull();
    expect(store.get(sessionAtom)).toBeNull();
  });
});

describe("GlobalEffects extension points", () => {
  it("runs every handler of an event in order, past one that fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const seen: string[] = [];
    const table = composeLiveEffects(
      shellLiveEffects,
      {
        events: {
          "chart-generation": () => {
            throw new Error("boom");
          },
        },
      },
      { events: { "chart-generation": (payload) => void seen.push(JSON.stringify(payload)) } },
    );
    const { stream, feed } = mount({ table });
    await stream.emit("sse:chart-generation", '{"JobID":"j-1","Status":"COMPLETED"}');
    expect(feed.markSeen).toHaveBeenCalledWith("chart_generation", "j-1", "COMPLETED");
    expect(seen).toEqual(['{"JobID":"j-1","Status":"COMPLETED"}']);
    expect(error).toHaveBeenCalledWith("[chart-generation] handler failed", expect.any(Error));
  });

  it("runs the signed-in hooks once per visit, when a token arrives, and logs a failure", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const hook = vi.fn();
    const failing = vi.fn(() => Promise.reject(new Error("offline")));
    const table = composeLiveEffects(shellLiveEffects, { onSignedIn: [hook, failing] });
    const { store, unmount } = mount({ table, signedIn: false });
    await advance(0);
    expect(hook).not.toHaveBeenCalled();

    signIn(sampleSession(), store);
    await advance(0);
    expect(hook).toHaveBeenCalledTimes(1);
    expect(hook).toHaveBeenCalledWith(expect.objectContaining({ notices: expect.anything() }));
    expect(error).toHaveBeenCalledWith("[live] signed-in start-up failed", expect.any(Error));
    // A renewed token is the same visit.
    store.set(sessionAtom, { accessToken: "at-2", refreshToken: "rt", refreshCode: "rc" });
    await advance(0);
    expect(hook).toHaveBeenCalledTimes(1);
    unmount();

    mount({ table });
    await advance(0);
    expect(hook).toHaveBeenCalledTimes(2);
  });

  it("starts the job pollers with a token, tells them the stream's state, and stops them", async () => {
    const states: { down: boolean; reconnects: number }[] = [];
    const stop = vi.fn();
    const poller = vi.fn((watch: StreamWatch) => {
      states.push(watch.current());
      watch.subscribe((state) => states.push(state));
      return stop;
    });
    const table = composeLiveEffects(shellLiveEffects, { jobPollers: [poller] });
    const { stream, unmount } = mount({ table });
    await advance(0);
    expect(poller).toHaveBeenCalledTimes(1);

    await stream.emit("sse:status", "connected");
    await stream.emit("sse:status", "reconnecting");
    await stream.emit("sse:status", "connected");
    expect(states).toEqual([
      { down: false, reconnects: 0 },
      { down: true, reconnects: 0 },
      { down: false, reconnects: 1 },
    ]);

    unmount();
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it("starts no job poller without a token", async () => {
    const poller = vi.fn(() => () => {});
    mount({ table: composeLiveEffects({ jobPollers: [poller] }), signedIn: false });
    await advance(0);
    expect(poller).not.toHaveBeenCalled();
  });
});
