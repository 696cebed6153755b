import { createStore } from "jotai";
import { vi } from "vitest";
import { ApiClient } from "../../../core/api";
import { BucketHttpService } from "../api/BucketHttpService";
import { WorkbookChooser } from "../api/WorkbookChooser";
import type { HostUploadBridge } from "../../../core/host";
import { ValidatorService } from "../../../core/validation/ValidatorService";
import { createLoaderExecutors } from "../usecases/loaderExecutors";
import { recordingLogger, recordingNotices } from "./fakes";

type Answer = { status?: number; body?: unknown } | Promise<{ status?: number; body?: unknown }>;
export type Route = (request: {
  method: string;
  path: string;
  body: unknown;
}) => Answer | undefined;

const BASE = "https://api.test";

/**
 * The loader's executors over a scripted backend: each request goes to the first route that
 * answers it, else 404. The object store answers 200 unless `putStatus` says otherwise.
 */
export function loaderOverFakeBackend(
  routes: Route[],
  putStatus: () => Promise<number> | number = () => 200,
  /** A desktop host's upload service; without it the page runs as in a browser. */
  host?: Pick<HostUploadBridge, "chooseFile" | "uploadFile" | "cancelUpload">,
) {
  const store = createStore();
  const { notices, shown } = recordingNotices();
  const { logger } = recordingLogger();
  const requests: { method: string; path: string; body: unknown }[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    const request = {
      method: init?.method ?? "GET",
      path: `${url.pathname}${url.search}`,
      body: init?.body === undefined ? undefined : JSON.parse(String(init.body)),
    };
    requests.push(request);
    for (const route of routes) {
      const answer = await route(request);
      if (answer !== undefined) {
        return new Response(JSON.stringify(answer.body ?? {}), { status: answer.status ?? 200 });
      }
    }
    return new Response(JSON.stringify({ status: 404, message: "no encontrado" }), { status: 404 });
  });
  const client = new ApiClient(BASE, {
    fetch: fetch as unknown as typeof globalThis.fetch,
    hostHttp: { isAvailable: () => false, request: () => Promise.reject(new Error("no host")) },
    onSessionData: () => {},
  });
  const bucket = new BucketHttpService({
    fetch: (async () => {
      const status = await putStatus();
      return new Response(null, { status, statusText: status === 200 ? "OK" : "Forbidden" });
    }) as unknown as typeof globalThis.fetch,
    logger,
    ...(host === undefined ? {} : { host }),
  });
  const executors = createLoaderExecutors({
    client,
    store,
    notices,
    validatorService: new ValidatorService(),
    bucket,
    ...(host === undefined
      ? {}
      : { workbookChooser: new WorkbookChooser({ isAvailable: () => true, ...host }) }),
    logger,
  });
  return { store, executors, shown, requests, logger };
}

/** The three list reads every loader page makes, answered with nothing pending. */
export const emptyLists: Route = ({ path }) => {
  if (path === "/docengine/ingestion-limits") return { body: {} };
  if (path === "/docengine/ingestion-reviews") return { body: { items: [] } };
  if (path === "/docengine/link-suggestions") return { body: { items: [] } };
  return undefined;
};
