import { describe, expect, it } from "vitest";
import { DEFAULT_INGESTION_LIMITS, limitsFromAnswer } from "./ingestionLimits";

describe("limitsFromAnswer", () => {
  it("keeps the defaults for fields the backend left out or sent as non-numbers", () => {
    expect(limitsFromAnswer({ maxFileBytes: 0, maxSheets: "5", maxTotalRows: null })).toEqual({
      ...DEFAULT_INGESTION_LIMITS,
      maxFileBytes: 0,
    });
    expect(limitsFromAnswer("nada")).toEqual(DEFAULT_INGESTION_LIMITS);
  });
});
