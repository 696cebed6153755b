import { describe, expect, it } from "vitest";
import { newTableNodeId } from "./tableNodeId";

describe("newTableNodeId", () => {
  it("maps each random byte to one URL-safe character", () => {
    const fixed = (bytes: Uint8Array<ArrayBuffer>) => {
      bytes.set([0, 25, 26, 51, 52, 61, 62, 63, 64, 255, 128, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
      return bytes;
    };
    expect(newTableNodeId(fixed)).toBe("node-node-AZaz09_-A-ABCDEFGHIJK");
  });

  it("draws from the platform's random source", () => {
    const ids = new Set([newTableNodeId(), newTableNodeId(), newTableNodeId()]);
    expect(ids.size).toBe(3);
    for (const id of ids) {
      expect(id).toMatch(/^node-node-[A-Za-z0-9_-]{21}$/);
    }
  });
});
