/**
 * The page side of the desktop host. The shell injects `window.webshell` at document start,
 * and only into pages of the packed interface, so its presence is what tells the page that
 * it runs inside the host. In a plain browser it is absent and every bridge reports itself
 * unavailable.
 */
export interface WebshellWindowOps {
  minimise(): Promise<unknown>;
  toggleMaximise(): Promise<unknown>;
  isMaximised(): Promise<boolean>;
  quit(): Promise<unknown>;
}

export interface WebshellRuntime {
  call(name: string, ...args: unknown[]): Promise<unknown>;
  on(event: string, callback: (data: unknown) => void): () => void;
  window: WebshellWindowOps;
}

declare global {
  interface Window {
    webshell?: WebshellRuntime;
  }
}

/** The bound services of the host, addressed as "<service>.<operation>". */
export const APP_SERVICE = "virelant.App";
export const UPDATE_SERVICE = "virelant.UpdateService";

function runtime(): WebshellRuntime | undefined {
  if (typeof window === "undefined") {
    return undefined;
  }
  return window.webshell ?? undefined;
}

/** Whether the page runs inside the desktop host; asked afresh on every call. */
export function isHostAvailable(): boolean {
  return runtime() !== undefined;
}

/**
 * Calls `operation` of the given bound service. The runtime serialises the arguments as JSON
 * and resolves with the decoded result; a failure in the host rejects with an Error whose
 * message is the host's own.
 */
export async function callService<T = unknown>(
  service: string,
  operation: string,
  ...args: unknown[]
): Promise<T> {
  const shell = runtime();
  if (shell === undefined) {
    throw new Error(`host: ${service}.${operation} is not available outside the desktop host`);
  }
  try {
    return (await shell.call(`${service}.${operation}`, ...args)) as T;
  } catch (error) {
    throw error instanceof Error ? error : new Error(String(error));
  }
}

/** Calls an operation of the host's `App` service, for example "HttpRequest". */
export function callHost<T = unknown>(operation: string, ...args: unknown[]): Promise<T> {
  return callService<T>(APP_SERVICE, operation, ...args);
}

/**
 * Subscribes to a page event raised by the host; `callback` gets the event's single value.
 * Outside the host nothing is ever raised, so the subscription is a no-op.
 */
export function onHostEvent(name: string, callback: (data: unknown) => void): () => void {
  const shell = runtime();
  if (shell === undefined) {
    return () => {};
  }
  return shell.on(name, callback);
}
