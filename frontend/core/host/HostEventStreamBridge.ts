import { backendUrl as configuredBackendUrl } from "../config";
import { callHost, isHostAvailable, onHostEvent } from "./runtime";

/**
 * The server event stream, kept by the host (reconnects, watchdog) and relayed into the
 * page as "sse:<name>" events. The bridge keeps no state: opening the stream again with a
 * new token replaces the previous stream inside the host.
 */
export class HostEventStreamBridge {
  constructor(private readonly backendUrl: string = configuredBackendUrl) {}

  isAvailable(): boolean {
    return isHostAvailable();
  }

  /** Asks the host to open the stream and returns without waiting for it. */
  start(accessToken: string): void {
    if (!this.isAvailable()) {
      throw new Error("host: the SseHandler binding is not available");
    }
    callHost("SseHandler", accessToken, this.backendUrl).catch((error: unknown) => {
      console.warn("[sse] no se pudo abrir el stream", error);
    });
  }

  /** The connection state: "connecting", "connected", "reconnecting" or "unauthorized". */
  onStatus(callback: (status: string) => void): () => void {
    return onHostEvent("sse:status", textOnly(callback));
  }

  /** One server event by name (for example "chart-generation", or "unauthorized"). */
  on(eventName: string, callback: (data: string) => void): () => void {
    return onHostEvent(`sse:${eventName}`, textOnly(callback));
  }
}

// The host always sends the event's data lines as one text; anything else is not ours.
function textOnly(callback: (data: string) => void): (data: unknown) => void {
  return (data) => {
    if (typeof data === "string") {
      callback(data);
    }
  };
}
