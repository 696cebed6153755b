import { vi } from "vitest";
import { ApiClient } from "../../../core/api";
import type {
  DashboardInstance,
  DashboardSuggestion,
  DashboardWidget,
} from "../domain/dashboardModel";
import { createDashboardExecutors } from "../usecases/dashboardExecutors";
import type { DashboardService } from "../usecases/dashboardUseCases";

export function suggestion(
  slug: string,
  fields: Partial<DashboardSuggestion> = {},
): DashboardSuggestion {
  return {
    template: {
      slug,
      name: `Plantilla ${slug}`,
      icon: "gauge",
      category: "Ventas",
      description: "Cifras clave de las ventas.",
    },
    status: "READY",
    missing: [],
    ...fields,
  };
}

export function instance(id: string, fields: Partial<DashboardInstance> = {}): DashboardInstance {
  return {
    id,
    name: `Tablero ${id}`,
    templateSlug: "ventas",
    widgets: [{}, {}],
    createdAt: "2026-03-05T15:00:00.000Z",
    ...fields,
  };
}

export function kpi(id: string, fields: Partial<DashboardWidget> = {}): DashboardWidget {
  return { id, type: "kpi", title: `Cifra ${id}`, value: 1, format: "number", ...fields };
}

/**
 * The backend's dashboard calls as spies: no suggestions, no dashboards, no main one,
 * every instance found and rendered empty. `overrides` replace implementations, spies kept.
 */
export function fakeDashboardService(overrides: Partial<DashboardService> = {}) {
  const service = {
    listTemplates: vi.fn<DashboardService["listTemplates"]>(async () => []),
    getSuggestions: vi.fn<DashboardService["getSuggestions"]>(async () => []),
    createInstance: vi.fn<DashboardService["createInstance"]>(async (input) =>
      instance("nuevo", { name: input.name ?? "Sin nombre", templateSlug: input.templateSlug }),
    ),
    listInstances: vi.fn<DashboardService["listInstances"]>(async () => []),
    getInstance: vi.fn<DashboardService["getInstance"]>(async (id) => instance(id)),
    renderInstance: vi.fn<DashboardService["renderInstance"]>(async () => ({ widgets: [] })),
    deleteInstance: vi.fn<DashboardService["deleteInstance"]>(async () => {}),
    getDefaultInstanceId: vi.fn<DashboardService["getDefaultInstanceId"]>(async () => null),
    setDefaultInstanceId: vi.fn<DashboardService["setDefaultInstanceId"]>(async () => {}),
  };
  for (const [name, implementation] of Object.entries(overrides)) {
    service[name as keyof DashboardService].mockImplementation(implementation as never);
  }
  return service;
}

/** The real use cases over a fake backend, signed in; what the screens find in the registry. */
export function fakeDashboards(overrides: Partial<DashboardService> = {}) {
  const service = fakeDashboardService(overrides);
  const registry = createDashboardExecutors({
    client: new ApiClient("https://unused.test"),
    dashboardService: service,
    authPort: { isAuthenticated: () => true },
  });
  return { service, registry };
}
