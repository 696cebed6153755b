import { describe, expect, it } from "vitest";
import { initialReconnectTracking, isStreamDown, trackReconnects } from "./connection";

function countAfter(states: string[]): number {
  return states.reduce(trackReconnects, initialReconnectTracking).count;
}

describe("reconnect count", () => {
  it.each([
    ["a first connection", ["connecting", "connected"], 0],
    ["a recovery after reconnecting", ["connected", "reconnecting", "connected"], 1],
    ["connecting right after connected", ["connected", "connecting", "connected"], 1],
    [
      "a refused stream that comes back",
      ["connected", "unauthorized", "connecting", "connected"],
      1,
    ],
    [
      "several attempts before one recovery",
      ["connected", "reconnecting", "reconnecting", "connected"],
      1,
    ],
    [
      "two separate recoveries",
      ["connected", "reconnecting", "connected", "connecting", "connected"],
      2,
    ],
    ["a loss without recovery", ["connected", "reconnecting"], 0],
    ["connected reported twice", ["connected", "connected"], 0],
  ])("%s: %j gives %i", (_label, states, count) => {
    expect(countAfter(states)).toBe(count);
  });
});

describe("isStreamDown", () => {
  it.each([
    ["connecting", false],
    ["connected", false],
    ["reconnecting", true],
    ["unauthorized", true],
    ["unavailable", true],
  ])("%s: %s", (state, down) => {
    expect(isStreamDown(state)).toBe(down);
  });
});
