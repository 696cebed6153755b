import { callHost, isHostAvailable } from "./runtime";

/** A request sent by the host on the page's behalf; the body is text, empty for none. */
export interface HttpRequestConfig {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: string;
}

/** The host's answer: any status (judging it is the caller's work), one text per header. */
export interface HttpResponseData {
  status: number;
  headers: Record<string, string>;
  body: string;
}

/**
 * HTTP through the host. The host is not bound by the web view's cross-origin rules and
 * limits each request to 30 seconds.
 */
export class HostHttpBridge {
  isAvailable(): boolean {
    return isHostAvailable();
  }

  async request(config: HttpRequestConfig): Promise<HttpResponseData> {
    if (!this.isAvailable()) {
      throw new Error("host: the HttpRequest binding is not available");
    }
    return callHost<HttpResponseData>("HttpRequest", config);
  }
}
