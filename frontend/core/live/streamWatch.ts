import type { StreamState, StreamWatch } from "./types";

/** A `StreamWatch` and the function that publishes each new state to it. */
export function createStreamWatch(initial: StreamState): {
  watch: StreamWatch;
  publish: (state: StreamState) => void;
} {
  let state = initial;
  const listeners = new Set<(state: StreamState) => void>();
  return {
    watch: {
      current: () => state,
      subscribe(listener) {
        listeners.add(listener);
        return () => void listeners.delete(listener);
      },
    },
    publish(next) {
      if (next.down === state.down && next.reconnects === state.reconnects) {
        return;
      }
      state = next;
      for (const listener of [...listeners]) listener(state);
    },
  };
}
