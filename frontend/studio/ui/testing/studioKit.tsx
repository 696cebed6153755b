import { render } from "@testing-library/react";
import { createStore, Provider } from "jotai";
import type { ReactNode } from "react";
import { MemoryRouter } from "react-router";
import { vi } from "vitest";
import { ExecutorRegistryProvider } from "../../../core/registry";
import type {
  AnalysisTopic,
  ChartBlock,
  SavedChart,
  SavedChartSummary,
} from "../../domain/chartModel";
import { blockSaveStatusAtom, guideStateAtom, savedChartsStateAtom } from "../../state/studioAtoms";
import type { StudioFacade } from "../../usecases/StudioFacade";

type Store = ReturnType<typeof createStore>;

/**
 * A studio facade over a store of its own, doing to the state what the real one does for
 * the screens' purposes; each operation is a mock, so a test can replace one answer.
 */
export function fakeStudio() {
  const store = createStore();
  const facade = {
    generateDynamicCharts: vi.fn<StudioFacade["generateDynamicCharts"]>(async () => ({})),
    getChartJob: vi.fn<StudioFacade["getChartJob"]>(async () => ({ status: "PENDING" })),
    submitChartRequest: vi.fn<StudioFacade["submitChartRequest"]>(async () => true),
    loadAnalysisGuide: vi.fn<StudioFacade["loadAnalysisGuide"]>(async () => {
      store.set(guideStateAtom, (state) => ({ ...state, status: "LOADED" }));
    }),
    loadSavedCharts: vi.fn<StudioFacade["loadSavedCharts"]>(async () => {
      store.set(savedChartsStateAtom, (state) => ({ ...state, status: "LOADED" }));
    }),
    saveChartBlock: vi.fn<StudioFacade["saveChartBlock"]>(async (block: ChartBlock) => {
      const saved = summary({ id: `saved-${block.id}` });
      setSave(store, block.id, { status: "SAVED", savedId: saved.id });
      return saved;
    }),
    getSavedChart: vi.fn<StudioFacade["getSavedChart"]>(async (id: string) => savedChart({ id })),
    deleteSavedChart: vi.fn<StudioFacade["deleteSavedChart"]>(async (id: string) => {
      store.set(savedChartsStateAtom, (state) => ({
        ...state,
        items: state.items.filter((item) => item.id !== id),
      }));
    }),
  } satisfies StudioFacade;
  return { store, facade };
}

export type FakeStudio = ReturnType<typeof fakeStudio>;

export function setSave(
  store: Store,
  blockId: string,
  entry: { status: "UNSAVED" | "SAVING" | "SAVED" | "FAILED"; savedId?: string },
) {
  store.set(blockSaveStatusAtom, (map) => ({ ...map, [blockId]: entry }));
}

/** Renders studio screens over the fake's store and facade, inside a router. */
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
    data: { reply: "Aquí tienes las ventas.", charts: chartsOf(1) },
    ...fields,
  };
}
