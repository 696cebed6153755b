import type { HttpResponseData } from "../host/HostHttpBridge";
import type { TransportResponse } from "./types";

/** An answer of the host's HttpRequest operation, seen like a fetch answer. */
export function hostResponse(data: HttpResponseData): TransportResponse {
  const headers = new Map<string, string>();
  for (const [name, value] of Object.entries(data.headers ?? {})) {
    headers.set(name.toLowerCase(), value);
  }
  const body = data.status === 204 ? "" : (data.body ?? "");
  return {
    status: data.status,
    statusText: "",
    header: (name) => headers.get(name.toLowerCase()) ?? null,
    text: () => Promise.resolve(body),
  };
}

/** A fetch answer in the shape the client reads. */
export function fetchResponse(response: Response): TransportResponse {
  return {
    status: response.status,
    statusText: response.statusText,
    header: (name) => response.headers.get(name),
    text: () => response.text(),
  };
}
