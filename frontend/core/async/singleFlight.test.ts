import { createStore, atom } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { deferred } from "../testing/deferred";
import { listLoader } from "./listLoader";
import { LoadStatus } from "./loadStatus";
import { singleFlight } from "./singleFlight";

describe("singleFlight", () => {
  it("shares one run between callers and starts a new one after it settles, either way", async () => {
    const runs = [deferred<number>(), deferred<number>(), deferred<number>()];
    let started = 0;
    const flight = singleFlight(() => runs[started++]!.promise);

    const [a, b] = [flight(), flight()];
    expect(started).toBe(1);
    expect(flight.current).toBe(a);
    runs[0]!.resolve(1);
    await expect(Promise.all([a, b])).resolves.toEqual([1, 1]);
    expect(flight.current).toBeNull();

    const failed = flight();
    runs[1]!.reject(new Error("offline"));
    await expect(failed).rejects.toThrow("offline");
    const third = flight();
    expect(started).toBe(3);
    runs[2]!.resolve(3);
    await expect(third).resolves.toBe(3);
  });

  it("turns a synchronous throw into a rejection and does not stay stuck", async () => {
    const run = vi
      .fn<() => Promise<string>>()
      .mockImplementationOnce(() => {
        throw new Error("bad");
      })
      .mockResolvedValueOnce("ok");
    const flight = singleFlight(run);
    await expect(flight()).rejects.toThrow("bad");
    await expect(flight()).resolves.toBe("ok");
  });

  it("after forget, starts a new run and the old one's end leaves the new one in place", async () => {
    const runs = [deferred<string>(), deferred<string>()];
    let started = 0;
    const flight = singleFlight(() => runs[started++]!.promise);
    const old = flight();
    flight.forget();
    const fresh = flight();
    expect(started).toBe(2);
    expect(fresh).not.toBe(old);

    runs[0]!.resolve("old");
    await old;
    expect(flight.current).toBe(fresh);
    expect(flight()).toBe(fresh);
    runs[1]!.resolve("new");
    await expect(fresh).resolves.toBe("new");
  });
});

describe("listLoader", () => {
  it("stores each answer, shares a read, and on failure reports it and answers what it holds", async () => {
    const store = createStore();
    const cell = atom<readonly string[]>([]);
    const answers = [deferred<string[]>(), deferred<string[]>()];
    let reads = 0;
    const onFailure = vi.fn();
    const load = listLoader({ store, cell, read: () => answers[reads++]!.promise, onFailure });

    const first = load();
    expect(load()).toBe(first);
    answers[0]!.resolve(["a", "b"]);
    await expect(first).resolves.toEqual(["a", "b"]);
    expect(store.get(cell)).toEqual(["a", "b"]);

    const failure = new Error("503");
    const second = load();
    answers[1]!.reject(failure);
    await expect(second).resolves.toEqual(["a", "b"]);
    expect(onFailure).toHaveBeenCalledWith(failure);
    expect(reads).toBe(2);
  });
});

describe("listLoader with a status cell", () => {
  // Each case: the list and status held before, whether the load is a reload, whether a
  // loaded list is kept "LOADED", the read's outcome; the status during and after it.
  it.each([
    ["a first load leaves IDLE", [], "IDLE", false, false, ["x"], "IDLE", "LOADED"],
    ["a first reload shows LOADING", [], "IDLE", true, false, ["x"], "LOADING", "LOADED"],
    [
      "a reload over a list shows LOADING",
      ["a"],
      "LOADED",
      true,
      false,
      ["x"],
      "LOADING",
      "LOADED",
    ],
    [
      "its failure shows FAILED over the list",
      ["a"],
      "LOADED",
      true,
      false,
      null,
      "LOADING",
      "FAILED",
    ],
    ["a kept list reloads as LOADED", ["a"], "LOADED", true, true, ["x"], "LOADED", "LOADED"],
    ["and fails as LOADED", ["a"], "LOADED", true, true, null, "LOADED", "LOADED"],
    ["a kept empty list fails as FAILED", [], "LOADED", true, true, null, "LOADED", "FAILED"],
    ["a kept list retries from FAILED", ["a"], "FAILED", true, true, ["x"], "LOADING", "LOADED"],
  ] as const)("%s", async (_label, held, before, isReload, keepLoaded, answer, during, after) => {
    const store = createStore();
    const cell = atom<readonly string[]>(held);
    const status = atom<LoadStatus>(before);
    const reply = deferred<readonly string[]>();
    const load = listLoader({
      store,
      cell,
      status,
      keepLoaded,
      read: () => reply.promise,
      onFailure: () => {},
    });
    const run = isReload ? load.reload() : load();
    expect(store.get(status)).toBe(during);
    if (answer === null) reply.reject(new Error("offline"));
    else reply.resolve(answer);
    await expect(run).resolves.toEqual(answer ?? held);
    expect(store.get(status)).toBe(after);
    expect(store.get(cell)).toEqual(answer ?? held);
  });

  it("shares the run a reload joins", async () => {
    const store = createStore();
    const reply = deferred<readonly string[]>();
    const read = vi.fn(() => reply.promise);
    const load = listLoader({
      store,
      cell: atom<readonly string[]>([]),
      status: atom<LoadStatus>(LoadStatus.Idle),
      read,
      onFailure: () => {},
    });
    const first = load();
    expect(load.reload()).toBe(first);
    reply.resolve([]);
    await first;
    expect(read).toHaveBeenCalledTimes(1);
  });
});
