/** How the load of a list read from the backend stands, for the screens that show it. */
export const LoadStatus = {
  Idle: "IDLE",
  Loading: "LOADING",
  Loaded: "LOADED",
  Failed: "FAILED",
} as const;
export type LoadStatus = (typeof LoadStatus)[keyof typeof LoadStatus];
