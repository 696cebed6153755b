import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { DEFAULT_INGESTION_LIMITS, type IngestionLimits } from "../domain/ingestionLimits";
import { ingestionLimitsAtom } from "../state/loaderAtoms";
import { deferred, recordingLogger } from "../testing/fakes";
import { LoadIngestionLimitsExecutor } from "./LoadIngestionLimitsExecutor";

const TENANT: IngestionLimits = {
  maxFileBytes: 1_048_576,
  maxRowsPerSheet: 500,
  maxTotalRows: 900,
  maxSheets: 3,
};

function setup() {
  const store = createStore();
  const answers: ReturnType<typeof deferred<IngestionLimits>>[] = [];
  const http = {
    getIngestionLimits: vi.fn(() => {
      const answer = deferred<IngestionLimits>();
      answers.push(answer);
      return answer.promise;
    }),
  };
  const { logger } = recordingLogger();
  const executor = new LoadIngestionLimitsExecutor(http, store, logger);
  return { store, http, answers, logger, executor };
}

describe("LoadIngestionLimitsExecutor", () => {
  it("shares one request between two calls made while it is open", async () => {
    const { http, answers, executor, store } = setup();
    const first = executor.execute();
    const second = executor.execute();
    expect(http.getIngestionLimits).toHaveBeenCalledTimes(1);
    answers[0]?.resolve(TENANT);
    await expect(Promise.all([first, second])).resolves.toEqual([TENANT, TENANT]);
    expect(store.get(ingestionLimitsAtom)).toEqual(TENANT);
  });

  it("makes no further request after a success", async () => {
    const { http, answers, executor, store } = setup();
    const first = executor.execute();
    answers[0]?.resolve(TENANT);
    await first;
    // A value set since then is what the cell holds, and that is what comes back.
    store.set(ingestionLimitsAtom, { ...TENANT, maxSheets: 9 });
    await expect(executor.execute()).resolves.toEqual({ ...TENANT, maxSheets: 9 });
    expect(http.getIngestionLimits).toHaveBeenCalledTimes(1);
  });

  it("answers the defaults after a failure, logs it, and asks again on the next call", async () => {
    const { http, answers, executor, logger, store } = setup();
    const failure = new Error("sin red");
    const first = executor.execute();
    answers[0]?.reject(failure);
    await expect(first).resolves.toEqual(DEFAULT_INGESTION_LIMITS);
    expect(logger.warn).toHaveBeenCalledWith(
      "[ingesta] no se pudieron cargar los limites, se usan los por defecto",
      failure,
    );
    expect(executor.loaded).toBe(false);
    expect(executor.loading).toBeNull();

    const second = executor.execute();
    expect(http.getIngestionLimits).toHaveBeenCalledTimes(2);
    answers[1]?.resolve(TENANT);
    await expect(second).resolves.toEqual(TENANT);
    expect(store.get(ingestionLimitsAtom)).toEqual(TENANT);
  });

  it("keeps a value stored earlier when a later read fails", async () => {
    const { answers, executor, store } = setup();
    store.set(ingestionLimitsAtom, TENANT);
    const call = executor.execute();
    answers[0]?.reject(new Error("503"));
    await expect(call).resolves.toEqual(TENANT);
  });
});
