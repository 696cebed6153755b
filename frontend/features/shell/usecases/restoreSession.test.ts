import { createStore } from "jotai";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppError, UnexpectedError } from "../../../core/errors";
import { LocalSessionStore, sessionAtom, signIn, userAtom } from "../../../core/session";
import { sampleSession } from "../../../core/testing/sessionFixtures";
import type { StoredSession } from "../../../core/session";
import { createSingleFlightRestore, restoreSession, type RestoreOptions } from "./restoreSession";

const sessions = new LocalSessionStore();

function setup(reload: () => Promise<StoredSession>) {
  const store = createStore();
  const reloadSpy = vi.fn(reload);
  const deps: RestoreOptions = { reload: reloadSpy, sessions, store };
  return { store, reload: reloadSpy, deps };
}

const renewed = (): StoredSession => {
  const session = sampleSession({ username: "@ana-renewed" });
  session.session.accessToken = "renewed-token";
  return session;
};

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
});

describe("restoreSession", () => {
  it("does nothing when the session cell is already filled", async () => {
    const { store, reload, deps } = setup(async () => renewed());
    signIn(sampleSession(), store);
    await restoreSession(deps);
    expect(reload).not.toHaveBeenCalled();
  });

  it("signs in with the stored session at once, then with the renewed one", async () => {
    sessions.saveSession(sampleSession());
    let finish: (value: StoredSession) => void = () => {};
    const { store, deps } = setup(() => new Promise((resolve) => (finish = resolve)));
    const restoring = restoreSession(deps);
    expect(store.get(userAtom)?.username).toBe("@ana");
    finish(renewed());
    await restoring;
    expect(store.get(userAtom)?.username).toBe("@ana-renewed");
    expect(store.get(sessionAtom)?.accessToken).toBe("renewed-token");
  });

  it.each([
    [
      "a refusal (401) with a stored session, signs out",
      true,
      new AppError("Unauthorized", "x", 401),
      false,
    ],
    [
      "any failure with nothing stored, signs out",
      false,
      new UnexpectedError("Failed to fetch"),
      false,
    ],
    [
      "an unreachable backend, keeps the stored user",
      true,
      new UnexpectedError("Failed to fetch"),
      true,
    ],
    ["a 403, keeps the stored user", true, new AppError("Forbidden", "x", 403), true],
    [
      "a 401 outside the error family, keeps the stored user",
      true,
      Object.assign(new Error("x"), { status: 401 }),
      true,
    ],
  ])("after %s", async (_label, stored, failure, kept) => {
    if (stored) {
      sessions.saveSession(sampleSession());
      localStorage.setItem("sarnova.studio.analysisGuideSeen", "true");
    } else {
      localStorage.setItem("refresh_code", "rc-orphan");
    }
    const { store, deps } = setup(() => Promise.reject(failure));
    await restoreSession(deps);

    expect(store.get(userAtom) !== null).toBe(kept);
    expect(store.get(sessionAtom) !== null).toBe(kept);
    expect(sessions.getStoredSession() !== null).toBe(kept);
    if (!kept) {
      expect(sessions.getRefreshCode()).toBeNull();
    }
    if (stored) {
      expect(localStorage.getItem("sarnova.studio.analysisGuideSeen")).toBe("true");
    }
  });

  it("keeps the stored user when the backend does not answer within the limit", async () => {
    vi.useFakeTimers();
    sessions.saveSession(sampleSession());
    let finish: (value: StoredSession) => void = () => {};
    const { store, deps } = setup(() => new Promise((resolve) => (finish = resolve)));
    // The code's own limit: ten seconds.
    const restoring = restoreSession(deps);
    await vi.advanceTimersByTimeAsync(9_999);
    let settled = false;
    void restoring.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);

    await vi.advanceTimersByTimeAsync(1);
    await restoring;
    expect(store.get(userAtom)?.username).toBe("@ana");
    expect(console.warn).toHaveBeenCalledWith(
      expect.stringContaining("[auth]"),
      expect.objectContaining({ message: "Timeout waiting for session" }),
    );

    // A late answer no longer changes the cells.
    finish(renewed());
    await vi.advanceTimersByTimeAsync(0);
    expect(store.get(userAtom)?.username).toBe("@ana");
  });

  it("shares one restore between callers arriving while it runs", async () => {
    sessions.saveSession(sampleSession());
    let finish: (value: StoredSession) => void = () => {};
    const { reload, deps } = setup(() => new Promise((resolve) => (finish = resolve)));
    const restore = createSingleFlightRestore(deps);
    const first = restore();
    const second = restore();
    expect(second).toBe(first);
    finish(renewed());
    await first;
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
