import { describe, expect, it } from "vitest";
import {
  INITIAL_UPDATE_STATE,
  isPillShown,
  nextUpdateState,
  progressPercent,
  type UpdateEvent,
  type UpdateState,
  type UpdateStatus,
} from "./updateState";

const v2 = { version: "2.0.0", notes: "Novedades", size: 2048 };
const v3 = { version: "3.0.0", notes: "", size: 0 };

function stateIn(status: UpdateStatus, extra: Partial<UpdateState> = {}): UpdateState {
  return { status, info: v2, progress: 40, error: "antes", ...extra };
}

describe("nextUpdateState", () => {
  it.each<[string, UpdateState, UpdateEvent, UpdateState]>([
    // Every mount asks again, whatever was left from before.
    ["a mount while ready", stateIn("READY"), { type: "mounted" }, stateIn("CHECKING")],
    [
      "a check that finds a release",
      stateIn("CHECKING", { info: null }),
      { type: "checkAnswered", info: v3 },
      stateIn("AVAILABLE", { info: v3 }),
    ],
    [
      "a check that finds nothing",
      stateIn("CHECKING"),
      { type: "checkAnswered", info: null },
      stateIn("IDLE", { info: null }),
    ],
    ["a failed check", stateIn("CHECKING"), { type: "checkFailed" }, stateIn("IDLE")],
    [
      "an announcement while idle",
      INITIAL_UPDATE_STATE,
      { type: "announced", info: v3 },
      { status: "AVAILABLE", info: v3, progress: 0, error: null },
    ],
    [
      "an announcement after a failure",
      stateIn("FAILED"),
      { type: "announced", info: v3 },
      stateIn("AVAILABLE", { info: v3, error: null }),
    ],
    [
      "progress with a known size",
      stateIn("AVAILABLE"),
      { type: "progressed", written: 1536, total: 2048 },
      stateIn("DOWNLOADING", { progress: 75 }),
    ],
    [
      "progress with an unknown size",
      stateIn("AVAILABLE"),
      { type: "progressed", written: 999, total: 0 },
      stateIn("DOWNLOADING", { progress: 40 }),
    ],
    [
      "the host's ready event",
      stateIn("DOWNLOADING"),
      { type: "readied" },
      stateIn("READY", { progress: 100, error: null }),
    ],
    [
      "a click on the offer",
      stateIn("AVAILABLE"),
      { type: "installStarted" },
      stateIn("DOWNLOADING", { progress: 0, error: null }),
    ],
    [
      "a click on the retry",
      stateIn("FAILED"),
      { type: "installStarted" },
      stateIn("DOWNLOADING", { progress: 0, error: null }),
    ],
    [
      "a finished install",
      stateIn("DOWNLOADING"),
      { type: "installSucceeded" },
      stateIn("READY", { progress: 100 }),
    ],
    [
      "a finished install after the layout was shown anew",
      stateIn("CHECKING"),
      { type: "installSucceeded" },
      stateIn("READY", { progress: 100 }),
    ],
    [
      "a failed install",
      stateIn("DOWNLOADING"),
      { type: "installFailed", message: "firma no valida" },
      stateIn("FAILED", { error: "firma no valida" }),
    ],
    [
      "a failed restart",
      stateIn("READY"),
      { type: "restartFailed", message: "sin permisos" },
      stateIn("FAILED", { error: "sin permisos" }),
    ],
  ])("%s", (_label, before, event, after) => {
    expect(nextUpdateState(before, event)).toEqual(after);
  });

  it.each<[string, UpdateState, UpdateEvent]>([
    // A late check knows no more than an announcement that came first.
    [
      "a check answer after an announcement",
      stateIn("AVAILABLE"),
      { type: "checkAnswered", info: null },
    ],
    [
      "a check answer during a download",
      stateIn("DOWNLOADING"),
      { type: "checkAnswered", info: v3 },
    ],
    ["a check failure once ready", stateIn("READY"), { type: "checkFailed" }],
    ["an announcement during a download", stateIn("DOWNLOADING"), { type: "announced", info: v3 }],
    ["an announcement once ready", stateIn("READY"), { type: "announced", info: v3 }],
    ["a second click while downloading", stateIn("DOWNLOADING"), { type: "installStarted" }],
    ["an install click once ready", stateIn("READY"), { type: "installStarted" }],
    ["an install click while checking", stateIn("CHECKING"), { type: "installStarted" }],
  ])("ignores %s", (_label, before, event) => {
    expect(nextUpdateState(before, event)).toBe(before);
  });
});

describe("progressPercent", () => {
  it.each([
    ["three quarters", 1536, 2048, 10, 75],
    ["rounds to the nearest whole", 1, 3, 0, 33],
    ["rounds halves up", 1, 8, 0, 13],
    ["never above 100", 5000, 2048, 10, 100],
    ["keeps the figure while the size is unknown", 1536, 0, 42, 42],
    ["keeps the figure for a nonsensical size", 1536, -5, 42, 42],
  ])("%s", (_label, written, total, previous, expected) => {
    expect(progressPercent(written, total, previous)).toBe(expected);
  });
});

describe("isPillShown", () => {
  it.each<[UpdateStatus, boolean, boolean]>([
    ["IDLE", true, false],
    ["CHECKING", true, false],
    ["AVAILABLE", true, true],
    ["DOWNLOADING", true, true],
    ["READY", true, true],
    ["FAILED", true, true],
    ["DOWNLOADING", false, false],
    ["READY", false, false],
  ])("%s with info %s: %s", (status, withInfo, shown) => {
    expect(isPillShown(stateIn(status, { info: withInfo ? v2 : null }))).toBe(shown);
  });
});
