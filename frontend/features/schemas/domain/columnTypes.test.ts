import { describe, expect, it } from "vitest";
import { canvasType, isIntegerKeyType, isNumericType, isReservedTableName } from "./columnTypes";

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
