import { beforeEach, describe, expect, it } from "vitest";
import { LocalSessionStore } from "./SessionStore";
import type { StoredSession } from "./types";

function sample(): StoredSession {
  return {
    session: { accessToken: "a.b.c", refreshToken: "rt-1", refreshCode: "rc-1" },
    user: {
      id: "u-1",
      username: "@ana",
      createdAt: new Date("2024-03-05T10:20:30.456Z"),
      role: "@admin",
      permissions: ["READ"],
    },
  };
}

describe("LocalSessionStore", () => {
  const store = new LocalSessionStore();
  beforeEach(() => {
    localStorage.clear();
  });

  it("writes the three keys and the record, and reads the record back with a date", () => {
    store.saveSession(sample());
    expect(store.getAccessToken()).toBe("a.b.c");
    expect(store.getRefreshToken()).toBe("rt-1");
    expect(store.getRefreshCode()).toBe("rc-1");
    expect(JSON.parse(localStorage.getItem("session_data") ?? "null").user.createdAt).toBe(
      "2024-03-05T10:20:30.456Z",
    );
    const read = store.getStoredSession();
    expect(read?.user.createdAt).toBeInstanceOf(Date);
    expect(read).toEqual(sample());
  });

  it.each([
    ["saveAccessToken", "access_token", "accessToken"],
    ["saveRefreshToken", "refresh_token", "refreshToken"],
    ["saveRefreshCode", "refresh_code", "refreshCode"],
  ] as const)("%s keeps the key and the stored record equal", (method, key, field) => {
    store.saveSession(sample());
    store[method]("new-value");
    expect(localStorage.getItem(key)).toBe("new-value");
    const read = store.getStoredSession();
    expect(read?.session[field]).toBe("new-value");
    // The other fields of the record are untouched.
    expect(read?.user).toEqual(sample().user);
  });

  it.each([
    ["saveAccessToken", "access_token"],
    ["saveRefreshToken", "refresh_token"],
    ["saveRefreshCode", "refresh_code"],
  ] as const)("%s without a stored record writes only its key", (method, key) => {
    store[method]("lonely");
    expect(localStorage.getItem(key)).toBe("lonely");
    expect(localStorage.getItem("session_data")).toBeNull();
    expect(localStorage.length).toBe(1);
  });

  it.each([
    ["missing", null],
    ["not JSON", "{session:"],
    ["JSON but not a record", "42"],
    ["a record without credentials", '{"user":{}}'],
  ])("reads a %s session_data as no session", (_label, raw) => {
    if (raw !== null) localStorage.setItem("session_data", raw);
    expect(store.getStoredSession()).toBeNull();
  });

  it("turns a creation date stored as text into a date", () => {
    localStorage.setItem(
      "session_data",
      JSON.stringify({
        ...sample(),
        user: { ...sample().user, createdAt: "2023-01-02T03:04:05Z" },
      }),
    );
    const read = store.getStoredSession();
    expect(read?.user.createdAt).toBeInstanceOf(Date);
    expect(read?.user.createdAt.toISOString()).toBe("2023-01-02T03:04:05.000Z");
  });

  it("clear removes exactly the four session keys", () => {
    store.saveSession(sample());
    localStorage.setItem("sarnova.excelTemplate.lastDirectory", "/home/ana");
    localStorage.setItem("sarnova.studio.analysisGuideSeen", "true");
    store.clear();
    expect(Object.keys(localStorage).sort()).toEqual([
      "sarnova.excelTemplate.lastDirectory",
      "sarnova.studio.analysisGuideSeen",
    ]);
  });
});
