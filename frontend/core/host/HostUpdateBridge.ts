import { UPDATE_SERVICE, callService, isHostAvailable, onHostEvent } from "./runtime";

/** A release newer than the running one, as the host describes it. */
export interface UpdateInfo {
  version: string;
  /** Release notes; empty when the release has none. */
  notes: string;
  /** Size of the download in bytes; 0 when unknown. */
  size: number;
}

/** Bytes of the release downloaded so far; `total` is 0 while the size is unknown. */
export interface UpdateProgress {
  written: number;
  total: number;
}

/** Page events raised by the host's updater. */
export const UPDATE_EVENTS = {
  available: "updater:available",
  progress: "updater:progress",
  ready: "updater:ready",
  error: "updater:error",
} as const;

const DEFAULT_ERROR_MESSAGE = "No se pudo actualizar";

/**
 * Self-update through the host's update service. Calls take no arguments. Outside the host
 * the calls reject and the events never fire, so callers ask `isAvailable()` first.
 */
export class HostUpdateBridge {
  isAvailable(): boolean {
    return isHostAvailable();
  }

  /** The newer release, or null when the running version is current or updates are off. */
  async check(): Promise<UpdateInfo | null> {
    const answer = await callService<unknown>(UPDATE_SERVICE, "Check");
    if (!isRecord(answer) || !isNonEmptyText(answer.version)) {
      return null;
    }
    return {
      version: answer.version,
      notes: textOr(answer.notes, ""),
      size: numberOr(answer.size, 0),
    };
  }

  /** Downloads, verifies and installs the release found by the last check. */
  async install(): Promise<void> {
    await callService<unknown>(UPDATE_SERVICE, "Install");
  }

  /** Ends the program and starts the installed release; only returns when that failed. */
  async restart(): Promise<void> {
    await callService<unknown>(UPDATE_SERVICE, "Restart");
  }

  /** The running version. */
  async version(): Promise<string> {
    return String(await callService<unknown>(UPDATE_SERVICE, "Version"));
  }

  /**
   * The host found a newer release on its own (it checks periodically). Announcements
   * without a version say nothing the page could offer, so they are dropped.
   */
  onAvailable(callback: (info: UpdateInfo) => void): () => void {
    return onHostEvent(UPDATE_EVENTS.available, (data) => {
      if (!isRecord(data) || !isNonEmptyText(data.version)) {
        return;
      }
      const artifact = isRecord(data.artifact) ? data.artifact : {};
      callback({
        version: data.version,
        notes: textOr(data.notes, ""),
        size: numberOr(artifact.size, 0),
      });
    });
  }

  onProgress(callback: (progress: UpdateProgress) => void): () => void {
    return onHostEvent(UPDATE_EVENTS.progress, (data) => {
      if (data === null || data === undefined) {
        return;
      }
      const fields = isRecord(data) ? data : {};
      callback({ written: numberOr(fields.written, 0), total: numberOr(fields.total, 0) });
    });
  }

  onReady(callback: () => void): () => void {
    return onHostEvent(UPDATE_EVENTS.ready, () => callback());
  }

  onError(callback: (message: string) => void): () => void {
    return onHostEvent(UPDATE_EVENTS.error, (data) => {
      const message = isRecord(data) ? data.message : undefined;
      callback(isNonEmptyText(message) ? message : DEFAULT_ERROR_MESSAGE);
    });
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

function isNonEmptyText(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === "string" ? value : fallback;
}

function numberOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}
