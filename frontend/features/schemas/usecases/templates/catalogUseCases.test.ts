import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { AppError } from "../../../../core/errors";
import { deferred } from "../../../../core/testing/deferred";
import { formulaCatalogAtom } from "../../state/designerAtoms";
import type { FormulaFunction } from "../../domain/schemaModel";
import { catalog } from "../../testing/formulaCatalog";
import { LoadFormulaCatalogExecutor } from "./LoadFormulaCatalogExecutor";
import { SelectTemplateDirectoryExecutor } from "./SelectTemplateDirectoryExecutor";
import { ValidateFormulaExecutor } from "./ValidateFormulaExecutor";

function loader() {
  const store = createStore();
  const logger = { log: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn() };
  const calls: ReturnType<typeof deferred<FormulaFunction[]>>[] = [];
  const api = {
    getFormulaFunctions: vi.fn(() => {
      const call = deferred<FormulaFunction[]>();
      calls.push(call);
      return call.promise;
    }),
  };
  return {
    store,
    logger,
    calls,
    api,
    executor: new LoadFormulaCatalogExecutor(api, store, logger),
  };
}

describe("LoadFormulaCatalogExecutor", () => {
  it("shares one request between overlapping calls and never asks again once loaded", async () => {
    const { store, calls, api, executor } = loader();
    const first = executor.execute();
    const second = executor.execute();
    expect(api.getFormulaFunctions).toHaveBeenCalledTimes(1);
    calls[0]!.resolve(catalog);
    expect(await first).toBe(catalog);
    expect(await second).toBe(catalog);
    expect(store.get(formulaCatalogAtom)).toBe(catalog);
    expect(await executor.execute()).toBe(catalog);
    expect(api.getFormulaFunctions).toHaveBeenCalledTimes(1);
  });

  it("answers null on failure, logs it, leaves the catalogue unloaded and retries next time", async () => {
    const { store, logger, calls, api, executor } = loader();
    const failed = executor.execute();
    const cause = new Error("503");
    calls[0]!.reject(cause);
    expect(await failed).toBeNull();
    expect(store.get(formulaCatalogAtom)).toBeNull();
    expect(logger.warn).toHaveBeenCalledWith(
      "[formulas] no se pudo cargar el catalogo de funciones",
      cause,
    );
    const retry = executor.execute();
    expect(api.getFormulaFunctions).toHaveBeenCalledTimes(2);
    calls[1]!.resolve(catalog);
    expect(await retry).toBe(catalog);
  });
});

describe("ValidateFormulaExecutor", () => {
  const columns = [
    { name: "cantidad", type: "integer" },
    { name: "total", type: "decimal" },
  ];

  it("checks against the catalogue held at the time of the call", () => {
    const store = createStore();
    const executor = new ValidateFormulaExecutor(store);
    const before = executor.execute("FOO({cantidad})", columns, "total");
    expect(before).toMatchObject({ isValid: true, unverified: true });
    store.set(formulaCatalogAtom, catalog);
    expect(executor.execute("FOO({cantidad})", columns, "total")).toEqual({
      isValid: false,
      error: "la función FOO no existe en Excel o no está permitida",
      refs: [],
      unverified: false,
    });
    expect(executor.execute("SUMA({Cantidad};2)", columns, "total")).toMatchObject({
      isValid: true,
      normalized: "SUM({cantidad}, 2)",
      unverified: false,
    });
  });
});

describe("SelectTemplateDirectoryExecutor", () => {
  const files = (available: boolean, answer: string | null) => ({
    isAvailable: () => available,
    selectDirectory: vi.fn(async () => answer),
  });

  it.each([
    ["a chosen folder", "/home/ana/Excel", "/home/ana/Excel"],
    ["a cancelled dialog", null, null],
    ["a blank answer", "   ", null],
  ])("gives %s as the folder or null", async (_label, answer, expected) => {
    const host = files(true, answer);
    const executor = new SelectTemplateDirectoryExecutor(host);
    expect(executor.isAvailable()).toBe(true);
    expect(await executor.execute()).toBe(expected);
    expect(host.selectDirectory).toHaveBeenCalledWith("Elige donde guardar la plantilla Excel");
  });

  it("refuses outside the desktop host without opening anything", async () => {
    const host = files(false, "/tmp");
    const executor = new SelectTemplateDirectoryExecutor(host);
    expect(executor.isAvailable()).toBe(false);
    const error = await executor.execute().catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(AppError);
    expect(error).toMatchObject({
      title: "No disponible",
      message: "Elegir una carpeta solo esta disponible en la app de escritorio",
      status: 501,
    });
    expect(host.selectDirectory).not.toHaveBeenCalled();
  });
});
