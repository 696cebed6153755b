import { render } from "@testing-library/react";
import { Provider } from "jotai";
import type { ReactNode } from "react";
import { ExecutorRegistryProvider } from "../../../core/registry";
import type { loaderOverFakeBackend } from "./fakeBackend";

/** Renders loader screens over the given fake backend's store and executors. */
export function renderLoader(ui: ReactNode, backend: ReturnType<typeof loaderOverFakeBackend>) {
  return render(
    <Provider store={backend.store}>
      <ExecutorRegistryProvider registry={backend.executors}>{ui}</ExecutorRegistryProvider>
    </Provider>,
  );
}
