export type HttpMethod = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

/** Query parameters as the caller gives them; undefined values are left out of the URL. */
export type QueryParams = Record<string, unknown>;

/** One request as the client builds it; interceptors may return a changed copy. */
export interface RequestConfig {
  /** Absolute, query included. */
  url: string;
  method: HttpMethod;
  /** Any JSON-serialisable value; undefined means no body. */
  body?: unknown;
  params?: QueryParams;
  /** Extra headers; they replace the session headers of the same name. */
  headers?: Record<string, string>;
}

export interface RequestInterceptor {
  onFulfilled(config: RequestConfig): RequestConfig | Promise<RequestConfig>;
}

export interface ResponseInterceptor {
  onFulfilled?(data: unknown): unknown;
}

/** An answer as either transport gives it. */
export interface TransportResponse {
  status: number;
  /** Empty through the host, which gives no reason phrase. */
  statusText: string;
  /** Looked up without regard to case; null when absent. */
  header(name: string): string | null;
  /** The whole body as text. */
  text(): Promise<string>;
}
