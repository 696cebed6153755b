/**
 * A piece of work of which at most one run is under way: calls made meanwhile share the
 * run's promise, and the next call after it settles starts a new run.
 */
export interface SingleFlight<T> {
  (): Promise<T>;
  /** The run under way, or null. */
  readonly current: Promise<T> | null;
  /**
   * Lets the run under way go on unshared: the next call starts a new one. For resets, where
   * an old run's answer must not be handed to callers of the new epoch.
   */
  forget(): void;
}

export function singleFlight<T>(run: () => Promise<T>): SingleFlight<T> {
  let current: Promise<T> | null = null;
  const call = () => {
    if (current === null) {
      let started: Promise<T>;
      try {
        started = run();
      } catch (error) {
        started = Promise.reject(error);
      }
      // Only this run may clear the slot: after `forget` a newer run may hold it.
      const flight: Promise<T> = started.finally(() => {
        if (current === flight) current = null;
      });
      current = flight;
    }
    return current;
  };
  return Object.defineProperties(call, {
    current: { get: () => current },
    forget: {
      value: () => {
        current = null;
      },
    },
  }) as SingleFlight<T>;
}
