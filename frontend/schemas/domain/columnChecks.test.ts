import { describe, expect, it } from "vitest";
import { validateRowType, validateUniqueRowFieldName } from "./columnChecks";
import { canvasType, isIntegerKeyType, isNumericType, isReservedTableName } from "./columnTypes";

describe("adding a column by hand", () => {
  const rows = [{ fieldName: "Precio" }, { fieldName: "cantidad" }];

  it.each([
    ["precio", "Ya existe una fila con ese nombre en esta tabla"],
    ["CANTIDAD", "Ya existe una fila con ese nombre en esta tabla"],
    ["total", null],
  ])("name %s", (name, message) => {
    expect(validateUniqueRowFieldName(name, rows)).toBe(message);
  });

  it.each([
    ["string", null],
    ["integer", null],
    ["decimal", null],
    ["int", "El tipo de campo no es válido"],
    ["String", "El tipo de campo no es válido"],
    ["", "El tipo de campo no es válido"],
  ])("type %j", (type, message) => {
    expect(validateRowType(type)).toBe(message);
  });
});

describe("type words", () => {
  it.each([
    // word, numeric, integer key, canvas type
    ["integer", true, true, "integer"],
    [" BigInt ", true, true, "string"],
    ["long", true, true, "string"],
    ["Decimal", true, false, "decimal"],
    ["double", true, false, "string"],
    ["number", true, false, "string"],
    ["string", false, false, "string"],
    ["date", false, false, "string"],
  ])("%j", (word, numeric, key, canvas) => {
    expect([isNumericType(word), isIntegerKeyType(word), canvasType(word)]).toEqual([
      numeric,
      key,
      canvas,
    ]);
  });

  it("reserves table names regardless of case and blanks", () => {
    expect(["Metadata ", "SESSIONS", "audit"].map(isReservedTableName)).toEqual([true, true, true]);
    expect(["usuarios", "logbook"].map(isReservedTableName)).toEqual([false, false]);
  });
});
