import { vi } from "vitest";
import { ApiClient } from "../../../core/api";
import type { CloudSchema } from "../domain/schemaModel";

interface Sent {
  method: string;
  path: string;
  body: unknown;
}

type Reply = { status: number; body: unknown };

const BASE = "https://api.test";

/**
 * A backend holding cloud schemas in a list, behind the real API client: requests go
 * through the client's fetch path and are recorded. `down` makes every request fail.
 */
export function fakeCloud() {
  const schemas: CloudSchema[] = [];
  const sent: Sent[] = [];
  const state = { down: false, nextId: 1 };

  const find = (id: string) => schemas.find((schema) => schema.id === id);

  function route({ method, path, body }: Sent): Reply {
    const input = body as { name: string; definition: CloudSchema["definition"]; layout: unknown };
    if (path === "/dataloader/schemas" && method === "GET") {
      return { status: 200, body: { schemas } };
    }
    if (path === "/dataloader/schemas" && method === "POST") {
      const id = `cloud-${state.nextId++}`;
      schemas.push({ id, status: "draft", ...input });
      return { status: 201, body: { id, status: "draft" } };
    }
    if (path === "/dataloader/schemas/proposal" && method === "POST") {
      return { status: 202, body: {} };
    }
    const [, id = "", action] =
      /^\/dataloader\/schemas\/([^/]+)(?:\/(\w+))?$/
        .exec(path)
        ?.map((part) => (part === undefined ? undefined : decodeURIComponent(part))) ?? [];
    const schema = find(id);
    if (schema === undefined) {
      return { status: 404, body: { title: "No encontrado", message: "No existe", status: 404 } };
    }
    if (schema.status === "generated") {
      return { status: 409, body: { title: "Conflicto", message: "Ya generado", status: 409 } };
    }
    if (method === "PUT" && action === undefined) {
      Object.assign(schema, input, { status: "saved" });
      return { status: 200, body: { id, status: "saved" } };
    }
    if (method === "POST" && action === "generate") {
      schema.status = "generated";
      return { status: 200, body: { status: "generated" } };
    }
    return { status: 404, body: { message: "ruta desconocida", status: 404 } };
  }

  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    const request = {
      method: init?.method ?? "GET",
      path: url.pathname,
      body: init?.body === undefined ? undefined : JSON.parse(String(init.body)),
    };
    sent.push(request);
    const reply = state.down
      ? { status: 503, body: { title: "Servicio", message: "Servicio no disponible", status: 503 } }
      : route(request);
    return new Response(JSON.stringify(reply.body), { status: reply.status });
  });

  const client = new ApiClient(BASE, {
    fetch: fetch as unknown as typeof globalThis.fetch,
    hostHttp: { isAvailable: () => false, request: () => Promise.reject(new Error("no host")) },
    onSessionData: () => {},
  });
  return { client, schemas, sent, state };
}
