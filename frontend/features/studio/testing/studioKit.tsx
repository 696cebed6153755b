import { render } from "@testing-library/react";
import { Provider } from "jotai";
import type { ReactNode } from "react";
import { MemoryRouter } from "react-router";
import { ExecutorRegistryProvider } from "../../../core/registry";
import type {
  AnalysisTopic,
  ChartBlock,
  SavedChart,
  SavedChartSummary,
} from "../domain/chartModel";
import { blockSaveStatusAtom } from "../state/studioAtoms";
import type { StudioService } from "../usecases/studioExecutors";
import { studioHarness } from "./studioHarness";

/**
 * The studio's real use cases over a fake backend service (spies whose answers a test can
 * replace) and a store of their own, as the screens meet them in the page.
 */
export function fakeStudio(overrides: Partial<StudioService> = {}) {
  const { store, studioFacade, service, shown } = studioHarness(overrides);
  return { store, facade: studioFacade, service, shown };
}

export type FakeStudio = ReturnType<typeof fakeStudio>;

/** Renders studio screens over the fake's store and use cases, inside a router. */
export function renderStudio(ui: ReactNode, { store, facade }: FakeStudio) {
  const wrap = (node: ReactNode) => (
    <Provider store={store}>
      <ExecutorRegistryProvider registry={{ studioFacade: facade }}>
        <MemoryRouter initialEntries={["/studio"]}>{node}</MemoryRouter>
      </ExecutorRegistryProvider>
    </Provider>
  );
  const result = render(wrap(ui));
  return { ...result, rerender: (node: ReactNode) => result.rerender(wrap(node)) };
}

/** Puts one block's save status in place, as the save use case would have. */
export function setSave(
  store: FakeStudio["store"],
  blockId: string,
  entry: { status: "UNSAVED" | "SAVING" | "SAVED" | "FAILED"; savedId?: string },
) {
  store.set(blockSaveStatusAtom, (map) => ({ ...map, [blockId]: entry }));
}

/** A promise settled by the test, for answers that must arrive at a chosen moment. */
export function deferred<T>() {
  let resolve: (value: T) => void = () => {};
  let reject: (error: unknown) => void = () => {};
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

export function summary(fields: Partial<SavedChartSummary> = {}): SavedChartSummary {
  return {
    id: "s1",
    title: "Ventas por mes",
    reply: "Las ventas crecen en marzo.",
    chartTypes: ["bar"],
    chartCount: 1,
    createdAt: "2026-12-15T20:00:00Z",
    ...fields,
  };
}

const spec = (mark: string) => ({ mark, data: { values: [] } });

export function savedChart(fields: Partial<SavedChart> = {}): SavedChart {
  return {
    id: "s1",
    title: "Ventas por mes",
    reply: "",
    charts: [{ title: "Total por mes", spec: spec("bar") }],
    createdAt: "2026-12-15T20:00:00Z",
    ...fields,
  };
}

export function chartsOf(count: number) {
  return Array.from({ length: count }, (_, index) => ({
    title: `Gráfico ${index + 1}`,
    spec: spec("bar"),
  }));
}

export function topic(fields: Partial<AnalysisTopic> = {}): AnalysisTopic {
  return {
    entity: "ventas",
    displayName: "Ventas",
    measures: ["Total"],
    dimensions: ["Cliente"],
    hasPeriod: true,
    examples: ["¿Cuánto vendí por mes?"],
    ...fields,
  };
}

export function block(fields: Partial<ChartBlock> = {}): ChartBlock {
  return {
    id: "b1",
    question: "Ventas por mes",
    data: { reply: "Aquí tienes las ventas.", charts: chartsOf(1) },
    ...fields,
  };
}
