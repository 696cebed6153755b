import type { UpdateInfo } from "../../../core/host";

export type UpdateStatus = "IDLE" | "CHECKING" | "AVAILABLE" | "DOWNLOADING" | "READY" | "FAILED";

/** What the interface knows about self-update; one for the whole page, outliving the pill. */
export interface UpdateState {
  status: UpdateStatus;
  info: UpdateInfo | null;
  /** Per cent of the download, a whole number from 0 to 100. */
  progress: number;
  /** Why the last install or restart failed; shown as the retry's tooltip. */
  error: string | null;
}

export const INITIAL_UPDATE_STATE: UpdateState = {
  status: "IDLE",
  info: null,
  progress: 0,
  error: null,
};

/** Everything that moves the update state: the pill's own steps and the host's events. */
export type UpdateEvent =
  | { type: "mounted" }
  | { type: "checkAnswered"; info: UpdateInfo | null }
  | { type: "checkFailed" }
  | { type: "announced"; info: UpdateInfo }
  | { type: "progressed"; written: number; total: number }
  | { type: "readied" }
  | { type: "installStarted" }
  | { type: "installSucceeded" }
  | { type: "installFailed"; message: string }
  | { type: "restartFailed"; message: string };

const ANY = "any" as const;

/**
 * The states each event is accepted in; in any other state the event changes nothing.
 *
 * - A check only settles the state it started: once the host has announced a release by
 *   itself (or a download began), a late check answer, which knows no more, must not undo it.
 * - An announcement does not interrupt a download or a finished install.
 * - The outcome of an install call is accepted in every state: it is the host's word on what
 *   happened, even when the layout was shown anew (and started a check) while it ran.
 */
export const ACCEPTED_IN: Record<UpdateEvent["type"], readonly UpdateStatus[] | typeof ANY> = {
  mounted: ANY,
  checkAnswered: ["CHECKING"],
  checkFailed: ["CHECKING"],
  announced: ["IDLE", "CHECKING", "AVAILABLE", "FAILED"],
  progressed: ANY,
  readied: ANY,
  installStarted: ["AVAILABLE", "FAILED"],
  installSucceeded: ANY,
  installFailed: ANY,
  restartFailed: ANY,
};

export function accepts(status: UpdateStatus, type: UpdateEvent["type"]): boolean {
  const accepted = ACCEPTED_IN[type];
  return accepted === ANY || accepted.includes(status);
}

/** The state after `event`; the same object when the event is not accepted in this state. */
export function nextUpdateState(state: UpdateState, event: UpdateEvent): UpdateState {
  if (!accepts(state.status, event.type)) {
    return state;
  }
  switch (event.type) {
    case "mounted":
      return { ...state, status: "CHECKING" };
    case "checkAnswered":
      return event.info === null
        ? { ...state, status: "IDLE", info: null }
        : { ...state, status: "AVAILABLE", info: event.info };
    case "checkFailed":
      return { ...state, status: "IDLE" };
    case "announced":
      return { ...state, status: "AVAILABLE", info: event.info, error: null };
    case "progressed":
      return {
        ...state,
        status: "DOWNLOADING",
        progress: progressPercent(event.written, event.total, state.progress),
      };
    case "readied":
      return { ...state, status: "READY", progress: 100, error: null };
    case "installStarted":
      return { ...state, status: "DOWNLOADING", progress: 0, error: null };
    case "installSucceeded":
      return { ...state, status: "READY", progress: 100 };
    case "installFailed":
    case "restartFailed":
      return { ...state, status: "FAILED", error: event.message };
  }
}

/**
 * Whole per cent of `written` out of `total`, at most 100. While the host does not know the
 * size (`total` 0) the previous figure is kept rather than jumping back to 0.
 */
export function progressPercent(written: number, total: number, previous: number): number {
  if (!(total > 0)) {
    return previous;
  }
  return Math.max(0, Math.min(100, Math.round((written / total) * 100)));
}

/** The pill shows only once there is a release to talk about. */
export function isPillShown(state: UpdateState): boolean {
  return state.info !== null && state.status !== "IDLE" && state.status !== "CHECKING";
}
