import { beforeEach, describe, expect, it, vi } from "vitest";
import { AppError, ClientError, DomainError, UnexpectedError } from "../errors/clientErrors";
import type { HttpRequestConfig, HttpResponseData } from "../host/HostHttpBridge";
import { LocalSessionStore } from "../session/SessionStore";
import { ApiClient } from "./ApiClient";
import { buildUrl } from "./buildUrl";

const BASE = "https://api.test";

interface PendingCall {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | undefined;
  respond(status: number, body?: unknown, headers?: Record<string, string>): void;
}

/**
 * A fetch whose answers the test gives one by one, so it decides exactly when each request
 * meets its answer. `next()` waits for the next request the client sends.
 */
function scriptedFetch() {
  const calls: PendingCall[] = [];
  const waiters: (() => void)[] = [];
  const fetch = vi.fn((input: RequestInfo | URL, init?: RequestInit) => {
    return new Promise<Response>((resolve) => {
      calls.push({
        url: String(input),
        method: init?.method ?? "GET",
        headers: { ...(init?.headers as Record<string, string>) },
        body: init?.body as string | undefined,
        respond: (status, body, headers = {}) => {
          const text = body === undefined ? null : JSON.stringify(body);
          resolve(new Response(status === 204 ? null : text, { status, headers }));
        },
      });
      waiters.splice(0).forEach((wake) => wake());
    });
  });
  let taken = 0;
  async function next(): Promise<PendingCall> {
    while (calls.length <= taken) {
      await new Promise<void>((wake) => waiters.push(wake));
    }
    return calls[taken++] as PendingCall;
  }
  return { fetch: fetch as unknown as typeof globalThis.fetch, calls, next };
}

const browserOnly = { isAvailable: () => false, request: () => Promise.reject(new Error("no")) };

function makeClient(fetch: typeof globalThis.fetch, onSessionData = vi.fn()) {
  const sessions = new LocalSessionStore();
  const client = new ApiClient(BASE, { fetch, hostHttp: browserOnly, sessions, onSessionData });
  return { client, sessions, onSessionData };
}

function storeSession(sessions: LocalSessionStore, accessToken = "at-0") {
  sessions.saveSession({
    session: { accessToken, refreshToken: "rt-0", refreshCode: "rc-0" },
    user: { id: 1, username: "@ana", createdAt: new Date(0), role: "@admin", permissions: [] },
  });
}

const refreshAnswer = (n: number) =>
  [
    200,
    { sessionData: { accessToken: `at-${n}` }, userData: { id: 1 } },
    { "X-Refresh-Token": `rt-${n}`, "X-Refresh-Code": `rc-${n}` },
  ] as const;

beforeEach(() => {
  localStorage.clear();
});

describe("buildUrl", () => {
  it.each([
    [
      "undefined parameters left out, null and spaces in text form",
      "/x",
      { a: undefined, b: null, c: "d e" },
      `${BASE}/x?b=null&c=d+e`,
    ],
    [
      "booleans and numbers",
      "/x",
      { on: true, n: 0.1, big: 1e21 },
      `${BASE}/x?on=true&n=0.1&big=1e%2B21`,
    ],
    [
      "a query already in the path, kept first",
      "/x?p=1&q=a%2Fb",
      { r: "2" },
      `${BASE}/x?p=1&q=a%2Fb&r=2`,
    ],
    [
      "a path beginning with http, the base ignored",
      "http://other.test/y",
      { k: "v" },
      "http://other.test/y?k=v",
    ],
    [
      "values percent-encoded",
      "/users",
      { tenantId: "t/1&x=2#3" },
      `${BASE}/users?tenantId=t%2F1%26x%3D2%233`,
    ],
    ["no parameters", "/plain", undefined, `${BASE}/plain`],
  ])("%s", (_label, path, params, expected) => {
    expect(buildUrl(BASE, path, params)).toBe(expected);
  });

  it("fails with the URL parser's error when the base is empty", async () => {
    expect(() => buildUrl("", "/auth/superadmin/users")).toThrow(TypeError);
    const { fetch } = scriptedFetch();
    const client = new ApiClient("", { fetch, hostHttp: browserOnly });
    await expect(client.get("/auth/superadmin/users")).rejects.toThrow(TypeError);
    expect(fetch).not.toHaveBeenCalled();
  });
});

describe("session headers", () => {
  it("sends only the content type while nothing is stored", async () => {
    const backend = scriptedFetch();
    const { client } = makeClient(backend.fetch);
    const pending = client.post("/things", { name: "x" });
    const call = await backend.next();
    expect(call.headers).toEqual({ "Content-Type": "application/json" });
    expect(call.body).toBe('{"name":"x"}');
    call.respond(200, { ok: true });
    await expect(pending).resolves.toEqual({ ok: true });
  });

  it("sends the stored credentials, and interceptor headers win over them", async () => {
    const backend = scriptedFetch();
    const { client, sessions } = makeClient(backend.fetch);
    storeSession(sessions);
    client.addRequestInterceptor({
      onFulfilled: (config) => ({ ...config, headers: { "X-Trace": "1" } }),
    });
    client.addRequestInterceptor({
      onFulfilled: async (config) => ({
        ...config,
        headers: { ...config.headers, Authorization: "Bearer override" },
      }),
    });
    const pending = client.get("/things");
    const call = await backend.next();
    expect(call.headers).toEqual({
      "Content-Type": "application/json",
      Authorization: "Bearer override",
      "X-Refresh-Token": "rt-0",
      "X-Refresh-Code": "rc-0",
      "X-Trace": "1",
    });
    expect(call.body).toBeUndefined();
    call.respond(200, []);
    await pending;
  });

  it("stores new credentials from an answer before the caller sees its data", async () => {
    const backend = scriptedFetch();
    const { client, sessions, onSessionData } = makeClient(backend.fetch);
    storeSession(sessions);
    client.addResponseInterceptor({
      onFulfilled: (data) => ({ wrapped: data, tokenSeen: sessions.getAccessToken() }),
    });
    client.addResponseInterceptor({});
    const pending = client.get("/auth/whatever");
    (await backend.next()).respond(
      200,
      { sessionData: { accessToken: "at-9" } },
      {
        "X-Refresh-Code": "rc-9",
      },
    );
    const data = await pending;
    expect(data).toEqual({
      wrapped: { sessionData: { accessToken: "at-9" } },
      tokenSeen: "at-9",
    });
    expect(sessions.getStoredSession()?.session).toEqual({
      accessToken: "at-9",
      refreshToken: "rt-0",
      refreshCode: "rc-9",
    });
    expect(onSessionData).toHaveBeenCalledTimes(1);
  });

  it("leaves the session alone when a failed answer carries new credentials", async () => {
    const backend = scriptedFetch();
    const { client, sessions } = makeClient(backend.fetch);
    storeSession(sessions);
    const pending = client.get("/x");
    (await backend.next()).respond(500, { message: "boom" }, { "X-Refresh-Token": "rt-bad" });
    await expect(pending).rejects.toBeInstanceOf(UnexpectedError);
    expect(sessions.getRefreshToken()).toBe("rt-0");
  });
});

describe("failed answers", () => {
  it.each([
    [
      "a JSON body, mapped by the body's own status",
      { status: 422, title: "Invalid", message: "Nombre vacío", field: "name" },
      400,
      DomainError,
      { title: "Invalid", message: "Nombre vacío", status: 422 },
    ],
    [
      "a JSON body without status",
      { message: "falló" },
      404,
      UnexpectedError,
      { title: "Internal Server Error", message: "falló", status: 500 },
    ],
    [
      "a body that is not JSON",
      undefined,
      404,
      AppError,
      { title: "Error", message: "HTTP 404: ", status: 404 },
    ],
  ])("%s", async (_label, body, status, kind, expected) => {
    const backend = scriptedFetch();
    const { client } = makeClient(backend.fetch);
    const pending = client.get("/x").catch((error: unknown) => error);
    (await backend.next()).respond(status, body);
    const error = (await pending) as ClientError;
    expect(error).toBeInstanceOf(kind);
    expect({ title: error.title, message: error.message, status: error.status }).toEqual(expected);
  });

  it("fails with the parser's error, unmapped, when a successful body is not JSON", async () => {
    const backend = scriptedFetch();
    const { client } = makeClient(backend.fetch);
    const pending = client.get("/x").catch((error: unknown) => error);
    (await backend.next()).respond(200);
    const error = await pending;
    expect(error).toBeInstanceOf(SyntaxError);
    expect(error).not.toBeInstanceOf(ClientError);
  });
});

describe("401 handling", () => {
  it("refreshes once for three requests failing together and replays them in 401 order", async () => {
    const backend = scriptedFetch();
    const { client, sessions } = makeClient(backend.fetch);
    storeSession(sessions);

    const a = client.get("/a");
    const b = client.get("/b");
    const c = client.get("/c");
    const [callA, callB, callC] = [
      await backend.next(),
      await backend.next(),
      await backend.next(),
    ];

    callA.respond(401, { status: 401, message: "vencido" });
    const refresh = await backend.next();
    expect(refresh.url).toBe(`${BASE}/auth/refresh-token`);
    expect(refresh.headers).toEqual({
      "Content-Type": "application/json",
      "X-Refresh-Token": "rt-0",
      "X-Refresh-Code": "rc-0",
    });
    // c meets its 401 before b does, so it is queued first.
    callC.respond(401, { status: 401 });
    callB.respond(401, { status: 401 });
    await vi.waitFor(() => expect(client.failedQueue).toHaveLength(2));

    refresh.respond(...refreshAnswer(1));
    const replays = [await backend.next(), await backend.next(), await backend.next()];
    expect(replays.map((call) => new URL(call.url).pathname)).toEqual(["/c", "/b", "/a"]);
    for (const call of replays) {
      expect(call.headers.Authorization).toBe("Bearer at-1");
      expect(call.headers["X-Refresh-Token"]).toBe("rt-1");
      call.respond(200, { path: new URL(call.url).pathname });
    }

    await expect(Promise.all([a, b, c])).resolves.toEqual([
      { path: "/a" },
      { path: "/b" },
      { path: "/c" },
    ]);
    expect(backend.calls.filter((call) => call.url.endsWith("/refresh-token"))).toHaveLength(1);
    expect(client.isRefreshing).toBe(false);
    expect(sessions.getStoredSession()?.session).toEqual({
      accessToken: "at-1",
      refreshToken: "rt-1",
      refreshCode: "rc-1",
    });
  });

  it("fails all three with the one refresh error when the refresh is refused", async () => {
    const backend = scriptedFetch();
    const { client, sessions } = makeClient(backend.fetch);
    storeSession(sessions);
    const pending = ["/a", "/b", "/c"].map((path) =>
      client.get(path).catch((error: unknown) => error),
    );
    const calls = [await backend.next(), await backend.next(), await backend.next()];
    calls[0]?.respond(401);
    const refresh = await backend.next();
    calls[1]?.respond(401);
    calls[2]?.respond(401);
    await vi.waitFor(() => expect(client.failedQueue).toHaveLength(2));
    refresh.respond(401, { status: 401, message: "La sesión expiró" });

    const [errorA, errorB, errorC] = await Promise.all(pending);
    expect(errorA).toBeInstanceOf(Error);
    expect(errorA).not.toBeInstanceOf(ClientError);
    expect((errorA as Error).message).toBe("Failed to refresh token");
    expect(errorB).toBe(errorA);
    expect(errorC).toBe(errorA);
    expect(backend.calls).toHaveLength(4);
    expect(client.isRefreshing).toBe(false);
    expect(client.failedQueue).toHaveLength(0);
  });

  it("replays a request at most once: a second 401 fails with its mapped error", async () => {
    const backend = scriptedFetch();
    const { client, sessions } = makeClient(backend.fetch);
    storeSession(sessions);
    const pending = client.get("/a").catch((error: unknown) => error);
    (await backend.next()).respond(401, { status: 401, message: "vencido" });
    (await backend.next()).respond(...refreshAnswer(1));
    (await backend.next()).respond(401, {
      status: 401,
      title: "Unauthorized",
      message: "El token de acceso venció",
    });
    const error = await pending;
    expect(error).toBeInstanceOf(AppError);
    expect(error).toMatchObject({ status: 401, message: "El token de acceso venció" });
    expect(backend.calls).toHaveLength(3);
    expect(client.isRefreshing).toBe(false);
  });

  it.each([
    ["sign-in", "/auth/login", "Usuario o contraseña incorrectos"],
    ["the refresh endpoint", "/auth/refresh-token", "La sesión expiró"],
  ])(
    "does not refresh on a 401 from %s but gives the backend's message",
    async (_l, path, text) => {
      const backend = scriptedFetch();
      const { client } = makeClient(backend.fetch);
      const pending = client
        .post(path, { userName: "@ana", password: "x" })
        .catch((e: unknown) => e);
      (await backend.next()).respond(401, { status: 401, title: "Unauthorized", message: text });
      const error = await pending;
      expect(error).toBeInstanceOf(AppError);
      expect(error).toMatchObject({ status: 401, message: text });
      expect(backend.calls).toHaveLength(1);
    },
  );

  it("refresh() while a refresh is under way returns at once without a second refresh", async () => {
    const backend = scriptedFetch();
    const { client, sessions } = makeClient(backend.fetch);
    storeSession(sessions);
    const first = client.refresh();
    const refresh = await backend.next();
    await expect(client.refresh()).resolves.toBeUndefined();
    expect(backend.calls).toHaveLength(1);
    refresh.respond(...refreshAnswer(2));
    await first;
    expect(sessions.getAccessToken()).toBe("at-2");
    expect(client.isRefreshing).toBe(false);
  });

  it("refresh() sends both refresh headers, empty when nothing is stored, and fails plainly", async () => {
    const backend = scriptedFetch();
    const { client } = makeClient(backend.fetch);
    const pending = client.refresh().catch((error: unknown) => error);
    const call = await backend.next();
    expect(call.headers).toEqual({
      "Content-Type": "application/json",
      "X-Refresh-Token": "",
      "X-Refresh-Code": "",
    });
    call.respond(401, { status: 401 });
    const error = await pending;
    expect(error).not.toBeInstanceOf(ClientError);
    expect((error as Error).message).toBe("Failed to refresh token");
    expect(client.isRefreshing).toBe(false);
  });
});

describe("transports", () => {
  it("answers a 204 through fetch with nothing, without reading the body", async () => {
    const text = vi.fn();
    const fetch = vi.fn(async () => {
      const response = new Response(null, {
        status: 204,
        headers: { "x-refresh-token": "rt-204" },
      });
      response.text = text;
      return response;
    });
    const { client, sessions, onSessionData } = makeClient(
      fetch as unknown as typeof globalThis.fetch,
    );
    await expect(client.delete("/things/1")).resolves.toBeUndefined();
    expect(text).not.toHaveBeenCalled();
    expect(onSessionData).not.toHaveBeenCalled();
    expect(sessions.getRefreshToken()).toBe("rt-204");
  });

  it("goes through the host when it is available, with canonical records", async () => {
    const requests: HttpRequestConfig[] = [];
    const answers: HttpResponseData[] = [
      { status: 204, headers: { "X-Refresh-Code": "rc-host" }, body: "ignored" },
      { status: 502, headers: {}, body: "<html>Bad gateway</html>" },
      { status: 200, headers: {}, body: '{"users":[]}' },
    ];
    const hostHttp = {
      isAvailable: () => true,
      request: vi.fn(async (config: HttpRequestConfig) => {
        requests.push(config);
        return answers.shift() as HttpResponseData;
      }),
    };
    const fetch = vi.fn();
    const sessions = new LocalSessionStore();
    const client = new ApiClient(BASE, {
      hostHttp,
      fetch: fetch as unknown as typeof globalThis.fetch,
      sessions,
      onSessionData: () => {},
    });

    await expect(client.put("/things/1", { a: 1 })).resolves.toBeUndefined();
    expect(sessions.getRefreshCode()).toBe("rc-host");

    const failure = (await client.get("/broken").catch((e: unknown) => e)) as ClientError;
    expect(failure).toBeInstanceOf(UnexpectedError);
    expect(failure).toMatchObject({ message: "HTTP 502: ", status: 502 });

    await expect(client.get("/users", { tenantId: "t 1" })).resolves.toEqual({ users: [] });
    expect(requests).toEqual([
      {
        method: "PUT",
        url: `${BASE}/things/1`,
        headers: { "Content-Type": "application/json" },
        body: '{"a":1}',
      },
      expect.objectContaining({ method: "GET", url: `${BASE}/broken`, body: "" }),
      expect.objectContaining({ url: `${BASE}/users?tenantId=t+1` }),
    ]);
    expect(fetch).not.toHaveBeenCalled();
  });

  it("chooses the transport per request", async () => {
    let inHost = false;
    const hostHttp = {
      isAvailable: () => inHost,
      request: vi.fn(async () => ({ status: 200, headers: {}, body: '"host"' })),
    };
    const fetch = vi.fn(async () => new Response('"browser"', { status: 200 }));
    const client = new ApiClient(BASE, {
      hostHttp,
      fetch: fetch as unknown as typeof globalThis.fetch,
      sessions: new LocalSessionStore(),
      onSessionData: () => {},
    });
    await expect(client.get("/x")).resolves.toBe("browser");
    inHost = true;
    await expect(client.get("/x")).resolves.toBe("host");
  });
});
