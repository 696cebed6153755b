import type { WebshellRuntime } from "../host/runtime";

type Handler = (...args: unknown[]) => unknown;

/**
 * A stand-in for the runtime the desktop shell injects, for tests. Operations answer
 * through `handlers` (keyed by full name); `emit` raises a page event the way the host does.
 */
export interface FakeWebshell {
  calls: { name: string; args: unknown[] }[];
  handlers: Map<string, Handler>;
  emit(event: string, data: unknown): void;
  listenerCount(event: string): number;
  uninstall(): void;
}

export function installFakeWebshell(): FakeWebshell {
  const calls: FakeWebshell["calls"] = [];
  const handlers = new Map<string, Handler>();
  const listeners = new Map<string, Set<(data: unknown) => void>>();

  const runtime: WebshellRuntime = {
    call: (name, ...args) => {
      calls.push({ name, args });
      const handler = handlers.get(name);
      if (handler === undefined) {
        return Promise.reject(new Error(`no handler for ${name}`));
      }
      try {
        return Promise.resolve(handler(...args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    on: (event, callback) => {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      const entry = (data: unknown) => callback(data);
      set.add(entry);
      return () => set.delete(entry);
    },
    window: {
      minimise: () => Promise.resolve(),
      toggleMaximise: () => Promise.resolve(),
      isMaximised: () => Promise.resolve(false),
      quit: () => Promise.resolve(),
    },
  };
  window.webshell = runtime;

  return {
    calls,
    handlers,
    emit: (event, data) => {
      for (const callback of [...(listeners.get(event) ?? [])]) callback(data);
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    uninstall: () => {
      delete window.webshell;
    },
  };
}
