import { describe, expect, it } from "vitest";
import { suggestion } from "../testing/records";
import { acceptedMessage, coverageText, missingCount, missingText } from "./linkTexts";
import { countingText, formatCount } from "./spanishNumbers";

describe("counting texts", () => {
  it.each([
    [0, "0 filas"],
    [1, "1 fila"],
    [2, "2 filas"],
    [1500, "1500 filas"],
    [9999, "9999 filas"],
    [12500, "12.500 filas"],
    [1_234_567, "1.234.567 filas"],
  ])("%i reads %s", (n, text) => {
    expect(countingText(n, "fila", "filas")).toBe(text);
  });

  it("groups large limits for the drop zone", () => {
    expect(formatCount(100_000)).toBe("100.000");
  });
});

describe("coverage and missing", () => {
  it.each([
    [{ matched: 940, total: 1000, coverage: 0.94 }, "940 de 1000 valores coinciden (94%)"],
    [{ matched: 1, total: 1, coverage: 1 }, "1 de 1 valor coinciden (100%)"],
    [{ matched: 12500, total: 20000, coverage: 0.625 }, "12.500 de 20.000 valores coinciden (63%)"],
    [{ matched: 189, total: 200, coverage: 0.945 }, "189 de 200 valores coinciden (95%)"],
    [{ matched: 0, total: 0, coverage: 0 }, "0 de 0 valores coinciden (0%)"],
  ])("%j", (counts, text) => {
    expect(coverageText(counts)).toBe(text);
  });

  it.each([
    [{ matched: 940, total: 1000 }, 60],
    [{ matched: 12, total: 10 }, 0],
    [{ matched: 5, total: 5 }, 0],
  ])("missing of %j is %i", (counts, missing) => {
    expect(missingCount(counts)).toBe(missing);
  });

  it.each([
    [1, "1 valor todavía no está en Clientes: se vincularán cuando los cargues."],
    [60, "60 valores todavía no están en Clientes: se vincularán cuando los cargues."],
    [12500, "12500 valores todavía no están en Clientes: se vincularán cuando los cargues."],
  ])("the missing line for %i", (count, text) => {
    expect(missingText(count, "Clientes")).toBe(text);
  });
});

describe("acceptedMessage", () => {
  const link = suggestion({ sourceEntity: "Ventas", targetEntity: "Clientes", targetField: "RUC" });

  it.each([
    [1, 0, "Se vincularon 1 fila de Ventas con Clientes."],
    [0, 0, "Se vincularon 0 filas de Ventas con Clientes."],
    [
      12500,
      3,
      "Se vincularon 12.500 filas de Ventas con Clientes. 3 filas esperan a que cargues su RUC; se vincularán solas.",
    ],
    [
      2,
      1,
      "Se vincularon 2 filas de Ventas con Clientes. 1 fila espera a que cargues su RUC; se vincularán solas.",
    ],
  ])("linked %i, pending %i", (linked, pending, text) => {
    expect(acceptedMessage(link, linked, pending)).toBe(text);
  });
});
