import { act, renderHook, waitFor } from "@testing-library/react";
import { Provider, createStore } from "jotai";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ExecutorRegistryProvider } from "../../../core/registry";
import { AppError, DomainError, UnexpectedError } from "../../../core/errors";
import { notices } from "../../../core/notices";
import { deferred } from "../../../core/testing/deferred";
import { dashboardInstancesAtom, dashboardSuggestionsAtom } from "../state/dashboardAtoms";
import type { DashboardService } from "../usecases/dashboardUseCases";
import { fakeDashboards, instance, suggestion } from "../testing/dashboardsKit";
import { useDashboards } from "./useDashboards";

let success: ReturnType<typeof vi.spyOn>;
let error: ReturnType<typeof vi.spyOn>;
let warn: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  success = vi.spyOn(notices, "success").mockImplementation(() => undefined);
  error = vi.spyOn(notices, "error").mockImplementation(() => undefined);
  warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

function mount(overrides: Partial<DashboardService> = {}, store = createStore()) {
  const fake = fakeDashboards(overrides);
  const wrapper = ({ children }: { children?: ReactNode }) => (
    <Provider store={store}>
      <ExecutorRegistryProvider registry={fake.registry}>{children}</ExecutorRegistryProvider>
    </Provider>
  );
  const hook = renderHook(() => useDashboards(), { wrapper });
  return { ...fake, ...hook, store };
}

describe("useDashboards loads", () => {
  it("starts idle, then fills both lists and the main dashboard", async () => {
    const answers = deferred<ReturnType<typeof suggestion>[]>();
    const { result, service } = mount({
      getSuggestions: () => answers.promise,
      listInstances: async () => [instance("d-1"), instance("d-2")],
      getDefaultInstanceId: async () => "d-2",
    });
    expect(result.current.suggestionsStatus).toBe("IDLE");
    await waitFor(() => expect(result.current.instancesStatus).toBe("LOADED"));
    await waitFor(() => expect(result.current.defaultInstanceId).toBe("d-2"));
    expect(result.current.instances.map((item) => item.id)).toEqual(["d-1", "d-2"]);
    expect(result.current.suggestionsStatus).toBe("IDLE");
    answers.resolve([suggestion("ventas")]);
    await waitFor(() => expect(result.current.suggestionsStatus).toBe("LOADED"));
    expect(result.current.suggestions).toEqual([suggestion("ventas")]);
    expect(service.getSuggestions).toHaveBeenCalledOnce();
  });

  it("reads an answer without a list as an empty, loaded list", async () => {
    // What the repository makes of an answer without `suggestions`.
    const { result } = mount({ getSuggestions: async () => [] });
    await waitFor(() => expect(result.current.suggestionsStatus).toBe("LOADED"));
    expect(result.current.suggestions).toEqual([]);
  });

  it("keeps the old lists when a read fails, logs it, and skips the main dashboard", async () => {
    const store = createStore();
    store.set(dashboardSuggestionsAtom, [suggestion("viejo")]);
    store.set(dashboardInstancesAtom, [instance("d-viejo")]);
    const offline = new UnexpectedError("offline");
    const { result, service } = mount(
      {
        getSuggestions: async () => Promise.reject(offline),
        listInstances: async () => Promise.reject(offline),
      },
      store,
    );
    await waitFor(() => expect(result.current.instancesStatus).toBe("FAILED"));
    await waitFor(() => expect(result.current.suggestionsStatus).toBe("FAILED"));
    expect(result.current.suggestions.map((item) => item.template.slug)).toEqual(["viejo"]);
    expect(result.current.instances.map((item) => item.id)).toEqual(["d-viejo"]);
    expect(service.getDefaultInstanceId).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledWith("[tableros] no se pudieron cargar las plantillas", offline);
    expect(warn).toHaveBeenCalledWith("[tableros] no se pudieron cargar mis tableros", offline);
    expect(error).not.toHaveBeenCalled();
  });

  it("leaves the main dashboard unset, silently, when its read fails", async () => {
    const { result } = mount({
      listInstances: async () => [instance("d-1")],
      getDefaultInstanceId: async () => Promise.reject(new UnexpectedError()),
    });
    await waitFor(() => expect(result.current.instancesStatus).toBe("LOADED"));
    await act(async () => {});
    expect(result.current.defaultInstanceId).toBeNull();
    expect(warn).not.toHaveBeenCalled();
  });

  it("marks a reload as loading, and a retry can succeed", async () => {
    let fail = true;
    const { result } = mount({
      getSuggestions: async () => (fail ? Promise.reject(new UnexpectedError()) : []),
    });
    await waitFor(() => expect(result.current.suggestionsStatus).toBe("FAILED"));
    fail = false;
    let reloading: Promise<void> = Promise.resolve();
    act(() => {
      reloading = result.current.reloadSuggestions();
    });
    expect(result.current.suggestionsStatus).toBe("LOADING");
    await act(() => reloading);
    expect(result.current.suggestionsStatus).toBe("LOADED");
  });
});

describe("useDashboards actions", () => {
  it("creates, reads the list again and answers the created dashboard", async () => {
    const created = instance("d-9", { name: "Nombre del backend" });
    const lists = [[], [created]];
    const { result, service } = mount({
      createInstance: async () => created,
      listInstances: async () => lists.shift() ?? [],
    });
    await waitFor(() => expect(result.current.instancesStatus).toBe("LOADED"));
    let answer: unknown;
    await act(async () => {
      answer = await result.current.createInstance({ templateSlug: "ventas" });
    });
    expect(answer).toBe(created);
    expect(service.createInstance).toHaveBeenCalledWith({ templateSlug: "ventas" });
    expect(result.current.instances).toEqual([created]);
    expect(success).toHaveBeenCalledWith({
      title: "Tablero creado",
      description: "Nombre del backend",
    });
  });

  it.each<[string, unknown, string]>([
    [
      "the backend's message of a 404",
      new AppError("No encontrado", "No existe", 404),
      "No existe",
    ],
    ["the fallback for a 500", new UnexpectedError("boom", 500), "No se pudo eliminar el tablero"],
    [
      "the fallback for a 422",
      new DomainError("Inválido", "campo malo", 422),
      "No se pudo eliminar el tablero",
    ],
    [
      "the fallback for an empty message",
      new AppError("x", "", 409),
      "No se pudo eliminar el tablero",
    ],
  ])("shows %s when a deletion fails, and keeps the row", async (_label, failure, text) => {
    const { result } = mount({
      listInstances: async () => [instance("d-1")],
      deleteInstance: async () => Promise.reject(failure),
    });
    await waitFor(() => expect(result.current.instances).toHaveLength(1));
    await act(() => result.current.deleteInstance("d-1"));
    expect(error).toHaveBeenCalledWith({ title: "Ocurrió un error", description: text });
    expect(result.current.instances).toHaveLength(1);
  });

  it("removes a deleted dashboard and marks the main one, each with its toast", async () => {
    const { result, service } = mount({
      listInstances: async () => [instance("d-1"), instance("d-2")],
    });
    await waitFor(() => expect(result.current.instances).toHaveLength(2));
    await act(() => result.current.deleteInstance("d-1"));
    expect(result.current.instances.map((item) => item.id)).toEqual(["d-2"]);
    expect(success).toHaveBeenCalledWith({ title: "Tablero eliminado" });
    await act(() => result.current.setDefault("d-2"));
    expect(service.setDefaultInstanceId).toHaveBeenCalledWith("d-2");
    expect(result.current.defaultInstanceId).toBe("d-2");
    expect(success).toHaveBeenCalledWith({ title: "Marcado como principal" });
  });

  it.each<[string, (hook: ReturnType<typeof useDashboards>) => Promise<unknown>, string, unknown]>([
    [
      "creation",
      (hook) => hook.createInstance({ templateSlug: "v" }),
      "No se pudo crear el tablero",
      null,
    ],
    ["marking", (hook) => hook.setDefault("d-1"), "No se pudo marcar como principal", undefined],
  ])(
    "toasts a failed %s with its fallback and never throws",
    async (_label, act_, text, expected) => {
      const failure = new UnexpectedError("boom");
      const { result } = mount({
        createInstance: async () => Promise.reject(failure),
        setDefaultInstanceId: async () => Promise.reject(failure),
      });
      await waitFor(() => expect(result.current.instancesStatus).toBe("LOADED"));
      let answer: unknown = "unset";
      await act(async () => {
        answer = await act_(result.current);
      });
      expect(answer).toBe(expected);
      expect(error).toHaveBeenCalledWith({ title: "Ocurrió un error", description: text });
      expect(result.current.defaultInstanceId).toBeNull();
    },
  );
});
