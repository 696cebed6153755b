import { describe, expect, it } from "vitest";
import {
  canvasType,
  DESIGNER_TYPES,
  isIntegerKeyType,
  isNumericType,
  isReservedTableName,
  typeLabel,
} from "./columnTypes";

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

  it("names the offered types in Spanish and any other word as written", () => {
    expect(DESIGNER_TYPES.map(typeLabel)).toEqual(["Texto", "Número entero", "Número decimal"]);
    expect(["date", "Integer", "toString"].map(typeLabel)).toEqual(["date", "Integer", "toString"]);
  });
});
