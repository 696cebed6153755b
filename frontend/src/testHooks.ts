import { apiClient } from "../core/api";
import { notices, type Notice, type Notices } from "../core/notices";
import type { AppStore } from "../core/state";
import * as designerAtoms from "../features/schemas/state/designerAtoms";
import * as studioAtoms from "../features/studio/state/studioAtoms";
import type { ExecutorRegistry } from "./executorRegistry";

type NoticeState = Exclude<keyof Notices, "pending">;

interface TestHooks {
  apiClient: typeof apiClient;
  /** Every notice raised since the page loaded, in order. */
  noticesShown: { state: NoticeState; title: string; description?: string }[];
  /** The page's use cases and store, once the app has built them. */
  registry?: ExecutorRegistry;
  store?: AppStore;
  /** The designer's state cells, to put a canvas or an open dialog into the store. */
  designerAtoms?: typeof designerAtoms;
  /** The studio's state cells, to read the generation's state and the result blocks. */
  studioAtoms?: typeof studioAtoms;
}

declare global {
  interface Window {
    __virelantTestHooks?: TestHooks;
  }
}

/**
 * Lets the browser end-to-end suite send requests through the page's own API client, to
 * drive the shared refresh with requests no screen sends together yet, and count the
 * notices raised (a notice that replaces an identical one leaves no trace on screen). Only
 * builds made with VITE_EXPOSE_TEST_HOOKS=true have it; in every other build the condition
 * is a constant false and the bundler drops the code.
 */
export function installTestHooks(): void {
  if (import.meta.env.VITE_EXPOSE_TEST_HOOKS === "true") {
    const hooks: TestHooks = { apiClient, noticesShown: [] };
    for (const state of ["success", "error", "warning", "info"] as const) {
      const show = notices[state];
      notices[state] = (notice: Notice) => {
        hooks.noticesShown.push({ state, ...notice });
        show(notice);
      };
    }
    // A pending notice counts with the outcome it turns into.
    const showPending = notices.pending.bind(notices);
    notices.pending = (work, texts) => {
      const outcome = (text: Notice | ((value: never) => Notice), value: unknown) =>
        typeof text === "function" ? text(value as never) : text;
      work.then(
        (value) => hooks.noticesShown.push({ state: "success", ...outcome(texts.success, value) }),
        (error: unknown) =>
          hooks.noticesShown.push({ state: "error", ...outcome(texts.error, error) }),
      );
      return showPending(work, texts);
    };
    window.__virelantTestHooks = hooks;
  }
}

/**
 * Hands the page's registry and store to the end-to-end suites, so they can drive use cases
 * that have no screen yet. A no-op (and dropped by the bundler) in ordinary builds.
 */
export function exposeToTests(registry: ExecutorRegistry, store: AppStore): void {
  if (import.meta.env.VITE_EXPOSE_TEST_HOOKS === "true" && window.__virelantTestHooks) {
    window.__virelantTestHooks.registry = registry;
    window.__virelantTestHooks.store = store;
    window.__virelantTestHooks.designerAtoms = designerAtoms;
    window.__virelantTestHooks.studioAtoms = studioAtoms;
  }
}
