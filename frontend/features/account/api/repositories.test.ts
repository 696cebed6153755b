import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiClient } from "../../../core/api";
import { AppError, DomainError } from "../../../core/errors";
import { LocalSessionStore } from "../../../core/session";
import { sampleSession } from "../../../core/testing/sessionFixtures";
import { AuthRepository } from "./AuthRepository";
import { SuperadminUsersRepository } from "./SuperadminUsersRepository";

const BASE = "https://api.test";

interface Seen {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

/** A backend answering from a table of routes, recording what the client sent. */
function backend(routes: Record<string, () => Response>) {
  const seen: Seen[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    seen.push({
      url: String(input),
      method: init?.method ?? "GET",
      headers: { ...(init?.headers as Record<string, string>) },
      body: init?.body === undefined ? undefined : JSON.parse(String(init.body)),
    });
    const route = routes[`${init?.method ?? "GET"} ${url.pathname}`];
    if (route === undefined) throw new TypeError("Failed to fetch");
    return route();
  });
  const sessions = new LocalSessionStore();
  const client = new ApiClient(BASE, {
    fetch: fetch as unknown as typeof globalThis.fetch,
    hostHttp: { isAvailable: () => false, request: () => Promise.reject(new Error("no")) },
    sessions,
    onSessionData: () => {},
  });
  return { seen, sessions, client };
}

const json = (status: number, body: unknown, headers: Record<string, string> = {}) =>
  new Response(JSON.stringify(body), { status, headers });

const sessionAnswer = () =>
  json(
    200,
    {
      sessionData: { accessToken: "at-new" },
      userData: {
        id: 7,
        userName: "@luis",
        createdAt: "2024-01-02T03:04:05Z",
        role: "@user",
        permissions: null,
      },
    },
    { "X-Refresh-Token": "rt-new", "X-Refresh-Code": "rc-new" },
  );

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("AuthRepository.login", () => {
  it("sends exactly the credentials without old tokens and stores the new session", async () => {
    const { seen, sessions, client } = backend({ "POST /auth/login": sessionAnswer });
    sessions.saveSession(sampleSession());
    const stored = await new AuthRepository(client, sessions).login({
      userName: "@luis",
      password: "secreto",
    });

    expect(seen[0]?.headers).toEqual({ "Content-Type": "application/json" });
    expect(seen[0]?.body).toEqual({ userName: "@luis", password: "secreto" });
    expect(stored).toEqual({
      session: { accessToken: "at-new", refreshToken: "rt-new", refreshCode: "rc-new" },
      user: {
        id: 7,
        username: "@luis",
        createdAt: new Date("2024-01-02T03:04:05Z"),
        role: "@user",
        permissions: [],
      },
    });
    expect(sessions.getStoredSession()).toEqual(stored);
  });

  it("gives the backend's message for wrong credentials, without a refresh", async () => {
    const { seen, sessions, client } = backend({
      "POST /auth/login": () =>
        json(401, {
          status: 401,
          title: "Unauthorized",
          message: "Usuario o contraseña incorrectos",
        }),
    });
    const failure = await new AuthRepository(client, sessions)
      .login({ userName: "@ana", password: "mal" })
      .catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AppError);
    expect(failure).toMatchObject({ status: 401, message: "Usuario o contraseña incorrectos" });
    expect(seen.map((s) => s.url)).toEqual([`${BASE}/auth/login`]);
  });
});

describe("AuthRepository.reloadSession", () => {
  it("renews the stored session from the refresh answer", async () => {
    const { seen, sessions, client } = backend({ "GET /auth/refresh-token": sessionAnswer });
    sessions.saveSession(sampleSession());
    const renewed = await new AuthRepository(client, sessions).reloadSession();
    expect(seen[0]?.headers["X-Refresh-Token"]).toBe("rt-0");
    expect(seen[0]?.headers.Authorization).toMatch(/^Bearer /);
    expect(renewed.session).toEqual({
      accessToken: "at-new",
      refreshToken: "rt-new",
      refreshCode: "rc-new",
    });
    expect(sessions.getStoredSession()?.user.username).toBe("@luis");
  });

  it.each([
    ["without sessionData", { userData: { id: 1 } }],
    ["without userData", { sessionData: { expiresIn: 900 } }],
  ])("returns the stored session unchanged for an answer %s", async (_label, body) => {
    const { sessions, client } = backend({ "GET /auth/refresh-token": () => json(200, body) });
    sessions.saveSession(sampleSession());
    const kept = await new AuthRepository(client, sessions).reloadSession();
    expect(kept).toEqual(sampleSession());
  });

  it("fails with a 401 when the answer has no session and nothing is stored", async () => {
    const { sessions, client } = backend({ "GET /auth/refresh-token": () => json(200, {}) });
    const failure = await new AuthRepository(client, sessions)
      .reloadSession()
      .catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AppError);
    expect(failure).toMatchObject({
      title: "Unauthorized",
      message: "No se pudo restaurar la sesión",
      status: 401,
    });
  });

  it("fails with the mapped 401 of a refused refresh, without refreshing again", async () => {
    const { seen, sessions, client } = backend({
      "GET /auth/refresh-token": () => json(401, { status: 401, message: "La sesión expiró" }),
    });
    localStorage.setItem("refresh_code", "rc-only");
    const failure = await new AuthRepository(client, sessions)
      .reloadSession()
      .catch((error: unknown) => error);
    expect(failure).toMatchObject({ status: 401, message: "La sesión expiró" });
    expect(seen).toHaveLength(1);
  });
});

describe("SuperadminUsersRepository", () => {
  it("percent-encodes the tenant id of the users query", async () => {
    const { seen, client } = backend({
      "GET /auth/superadmin/users": () =>
        json(200, { users: [{ userId: "1", userName: "@ana", role: "ADMIN" }] }),
    });
    const users = await new SuperadminUsersRepository(client).listUsers("acme & co/#1");
    expect(seen[0]?.url).toBe(`${BASE}/auth/superadmin/users?tenantId=acme+%26+co%2F%231`);
    expect(users).toEqual([{ userId: "1", userName: "@ana", role: "ADMIN" }]);
  });

  it("answers an empty list when the answer has no users", async () => {
    const { client } = backend({ "GET /auth/superadmin/users": () => json(200, {}) });
    await expect(new SuperadminUsersRepository(client).listUsers("t")).resolves.toEqual([]);
  });

  it("creates with the four fields and answers the generated password", async () => {
    const { seen, client } = backend({
      "POST /auth/superadmin/users": () => json(201, { userId: "9", password: "Xy7-kq2" }),
    });
    const password = await new SuperadminUsersRepository(client).createUser({
      tenantId: "t-1",
      userName: "@eva",
      role: "ADMIN",
      permissions: ["READ"],
    });
    expect(password).toBe("Xy7-kq2");
    expect(seen[0]?.body).toEqual({
      tenantId: "t-1",
      userName: "@eva",
      role: "ADMIN",
      permissions: ["READ"],
    });
  });

  it("updates with a 204 answer and re-maps failures", async () => {
    let status = 204;
    const { seen, client } = backend({
      "PUT /auth/superadmin/users": () =>
        status === 204
          ? new Response(null, { status: 204 })
          : json(422, { status: 422, message: "Rol no válido", field: "role" }),
    });
    const repository = new SuperadminUsersRepository(client);
    await expect(
      repository.updateUser({ userId: "9", role: "USER", permissions: [] }),
    ).resolves.toBeUndefined();
    expect(seen[0]?.body).toEqual({ userId: "9", role: "USER", permissions: [] });
    status = 422;
    await expect(
      repository.updateUser({ userId: "9", role: "USER", permissions: [] }),
    ).rejects.toBeInstanceOf(DomainError);
  });
});
