import { createStore, atom } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { deferred } from "../testing/deferred";
import { listLoader } from "./listLoader";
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
