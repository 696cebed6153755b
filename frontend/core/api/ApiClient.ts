import { mapServerError } from "../errors/mapServerError";
import { HostHttpBridge } from "../host/HostHttpBridge";
import { SessionStore, type LocalSessionStore } from "../session/SessionStore";
import { syncSessionFromStorage } from "../session/sessionAtoms";
import { browserFetch } from "./browserFetch";
import { buildUrl } from "./buildUrl";
import { fetchResponse, hostResponse } from "./transports";
import type {
  HttpMethod,
  QueryParams,
  RequestConfig,
  RequestInterceptor,
  ResponseInterceptor,
  TransportResponse,
} from "./types";

/** What the client needs from its surroundings; tests pass fakes. */
export interface ApiClientDeps {
  hostHttp?: Pick<HostHttpBridge, "isAvailable" | "request">;
  fetch?: typeof fetch;
  sessions?: LocalSessionStore;
  /** Re-publishes the stored session to the page after each successful JSON answer. */
  onSessionData?: () => void;
}

interface QueuedRequest {
  config: RequestConfig;
  resolve: (data: unknown) => void;
  reject: (error: unknown) => void;
}

interface Attempt {
  /** The request was already replayed after a refresh; another 401 is final. */
  replayed: boolean;
}

const REFRESH_PATH = "/auth/refresh-token";
const FIRST_ATTEMPT: Attempt = { replayed: false };
const REPLAY: Attempt = { replayed: true };

/**
 * A 401 on these answers means the credentials themselves were refused: refreshing cannot
 * help (sign-in carries no session; the refresh endpoint is the refresh), so the caller
 * gets the backend's own message instead.
 */
function refreshesOn401(url: string): boolean {
  return !url.includes("/refresh-token") && !url.includes("/auth/login");
}

/**
 * The way to the backend's REST endpoints. Every request carries JSON, the bearer token and
 * the two refresh credentials from the stored session; answers renew those credentials.
 * Inside the desktop host requests go through the host (no cross-origin limits, 30-second
 * limit), in a browser through fetch, chosen per request. A 401 refreshes the session once
 * for every request failing meanwhile and replays them, each at most once.
 */
export class ApiClient {
  readonly baseUrl: string;
  readonly requestInterceptors: RequestInterceptor[] = [];
  readonly responseInterceptors: ResponseInterceptor[] = [];
  isRefreshing = false;
  failedQueue: QueuedRequest[] = [];

  private readonly hostHttp: Pick<HostHttpBridge, "isAvailable" | "request">;
  private readonly fetchFn: typeof fetch;
  private readonly sessions: LocalSessionStore;
  private readonly onSessionData: () => void;

  constructor(baseUrl = "", deps: ApiClientDeps = {}) {
    this.baseUrl = baseUrl;
    this.hostHttp = deps.hostHttp ?? new HostHttpBridge();
    this.fetchFn = deps.fetch ?? browserFetch;
    this.sessions = deps.sessions ?? SessionStore;
    this.onSessionData = deps.onSessionData ?? (() => syncSessionFromStorage());
  }

  get<T = unknown>(path: string, params?: QueryParams): Promise<T> {
    return this.request<T>("GET", path, undefined, params);
  }

  post<T = unknown>(path: string, body?: unknown, params?: QueryParams): Promise<T> {
    return this.request<T>("POST", path, body, params);
  }

  put<T = unknown>(path: string, body?: unknown, params?: QueryParams): Promise<T> {
    return this.request<T>("PUT", path, body, params);
  }

  patch<T = unknown>(path: string, body?: unknown, params?: QueryParams): Promise<T> {
    return this.request<T>("PATCH", path, body, params);
  }

  delete<T = unknown>(path: string, params?: QueryParams): Promise<T> {
    return this.request<T>("DELETE", path, undefined, params);
  }

  addRequestInterceptor(interceptor: RequestInterceptor): void {
    this.requestInterceptors.push(interceptor);
  }

  addResponseInterceptor(interceptor: ResponseInterceptor): void {
    this.responseInterceptors.push(interceptor);
  }

  buildUrl(path: string, params?: QueryParams): string {
    return buildUrl(this.baseUrl, path, params);
  }

  /**
   * Refreshes the session on demand. While a refresh is under way this returns at once:
   * that refresh renews the same credentials.
   */
  async refresh(): Promise<void> {
    if (this.isRefreshing) {
      return;
    }
    this.isRefreshing = true;
    try {
      await this.refreshSession();
      this.resolveQueue();
    } catch (error) {
      this.processQueue(error);
      throw error;
    } finally {
      this.isRefreshing = false;
    }
  }

  private async request<T>(
    method: HttpMethod,
    path: string,
    body: unknown,
    params: QueryParams | undefined,
  ): Promise<T> {
    const config: RequestConfig = { url: this.buildUrl(path, params), method, body, params };
    return (await this.executeRequest(config, FIRST_ATTEMPT)) as T;
  }

  private async executeRequest(original: RequestConfig, attempt: Attempt): Promise<unknown> {
    let config: RequestConfig = { ...original };
    for (const interceptor of this.requestInterceptors) {
      config = await interceptor.onFulfilled(config);
    }

    const response = await this.fetchWithAuth(config);
    if (response.status === 401 && refreshesOn401(config.url) && !attempt.replayed) {
      return this.handle401(config);
    }
    if (response.status < 200 || response.status > 299) {
      throw mapServerError(await errorBody(response));
    }

    this.captureSessionHeaders(response);
    if (response.status === 204) {
      return undefined;
    }
    let data: unknown = JSON.parse(await response.text());
    this.cacheSessionData(data);
    for (const interceptor of this.responseInterceptors) {
      if (interceptor.onFulfilled !== undefined) {
        data = await interceptor.onFulfilled(data);
      }
    }
    return data;
  }

  private fetchWithAuth(config: RequestConfig): Promise<TransportResponse> {
    const headers: Record<string, string> = { "Content-Type": "application/json" };
    const accessToken = this.sessions.getAccessToken();
    if (accessToken) {
      headers.Authorization = `Bearer ${accessToken}`;
    }
    const refreshToken = this.sessions.getRefreshToken();
    if (refreshToken) {
      headers["X-Refresh-Token"] = refreshToken;
    }
    const refreshCode = this.sessions.getRefreshCode();
    if (refreshCode) {
      headers["X-Refresh-Code"] = refreshCode;
    }
    Object.assign(headers, config.headers);
    return this.performRequest(config.url, config.method, headers, config.body);
  }

  private async performRequest(
    url: string,
    method: string,
    headers: Record<string, string>,
    body: unknown,
  ): Promise<TransportResponse> {
    const bodyText = body === undefined ? undefined : JSON.stringify(body);
    if (this.hostHttp.isAvailable()) {
      const answer = await this.hostHttp.request({ method, url, headers, body: bodyText ?? "" });
      return hostResponse(answer);
    }
    const init: RequestInit = { method, headers };
    if (bodyText !== undefined) {
      init.body = bodyText;
    }
    return fetchResponse(await this.fetchFn(url, init));
  }

  private captureSessionHeaders(response: TransportResponse): void {
    const refreshToken = response.header("X-Refresh-Token");
    if (refreshToken) {
      this.sessions.saveRefreshToken(refreshToken);
    }
    const refreshCode = response.header("X-Refresh-Code");
    if (refreshCode) {
      this.sessions.saveRefreshCode(refreshCode);
    }
  }

  private cacheSessionData(data: unknown): void {
    const token = (data as { sessionData?: { accessToken?: unknown } } | null)?.sessionData
      ?.accessToken;
    if (typeof token === "string" && token !== "") {
      this.sessions.saveAccessToken(token);
    }
    this.onSessionData();
  }

  /** Renews the credentials with the stored refresh pair, bypassing interceptors and 401 handling. */
  private async refreshSession(): Promise<void> {
    const response = await this.performRequest(
      `${this.baseUrl}${REFRESH_PATH}`,
      "GET",
      {
        "Content-Type": "application/json",
        "X-Refresh-Token": this.sessions.getRefreshToken() ?? "",
        "X-Refresh-Code": this.sessions.getRefreshCode() ?? "",
      },
      undefined,
    );
    if (response.status < 200 || response.status > 299) {
      throw new Error("Failed to refresh token");
    }
    this.captureSessionHeaders(response);
    this.cacheSessionData(JSON.parse(await response.text()));
  }

  private handle401(config: RequestConfig): Promise<unknown> {
    if (this.isRefreshing) {
      return new Promise((resolve, reject) => {
        this.failedQueue.push({ config, resolve, reject });
      });
    }
    this.isRefreshing = true;
    return this.refreshSession().then(
      () => {
        this.resolveQueue();
        const retry = this.executeRequest(config, REPLAY);
        this.isRefreshing = false;
        return retry;
      },
      (error: unknown) => {
        this.processQueue(error);
        this.isRefreshing = false;
        throw error;
      },
    );
  }

  private resolveQueue(): void {
    const queued = this.failedQueue;
    this.failedQueue = [];
    for (const entry of queued) {
      this.executeRequest(entry.config, REPLAY).then(entry.resolve, entry.reject);
    }
  }

  private processQueue(error: unknown): void {
    const queued = this.failedQueue;
    this.failedQueue = [];
    for (const entry of queued) {
      entry.reject(error);
    }
  }
}

/** The error body of a failed answer, or one made locally when the body is not JSON. */
async function errorBody(response: TransportResponse): Promise<unknown> {
  try {
    return JSON.parse(await response.text());
  } catch {
    return {
      title: response.statusText || "Error",
      message: `HTTP ${response.status}: ${response.statusText}`,
      status: response.status,
    };
  }
}
