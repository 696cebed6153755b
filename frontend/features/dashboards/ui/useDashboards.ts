import { atom, useAtomValue, useSetAtom, useStore } from "jotai";
import { useCallback, useEffect, useMemo, useState } from "react";
import { LoadStatus, listLoader } from "../../../core/async";
import { notices } from "../../../core/notices";
import type { CreateDashboardInput, DashboardInstance } from "../domain/dashboardModel";
import { dashboardInstancesAtom, dashboardSuggestionsAtom } from "../state/dashboardAtoms";
import { ERROR_TITLE, failureText } from "./failureText";
import { useDashboardApi } from "./useDashboardApi";

/**
 * The state of the dashboards list: the two lists (kept across visits), how their loads
 * stand in this visit, the main dashboard, and the actions on the list. Loads are not
 * toasted (the sections show their failed state); actions are, and never throw.
 */
export function useDashboards() {
  const api = useDashboardApi();
  const store = useStore();
  const suggestions = useAtomValue(dashboardSuggestionsAtom);
  const instances = useAtomValue(dashboardInstancesAtom);
  const setInstances = useSetAtom(dashboardInstancesAtom);
  // The statuses belong to this visit: every visit starts at "IDLE", which the screens
  // already show as busy, so the first reads leave it and only the reloads mark "LOADING".
  const [statusCells] = useState(() => ({
    suggestions: atom<LoadStatus>(LoadStatus.Idle),
    instances: atom<LoadStatus>(LoadStatus.Idle),
  }));
  const suggestionsStatus = useAtomValue(statusCells.suggestions);
  const instancesStatus = useAtomValue(statusCells.instances);
  const setInstancesStatus = useSetAtom(statusCells.instances);
  const [defaultInstanceId, setDefaultInstanceId] = useState<string | null>(null);

  const loads = useMemo(
    () => ({
      suggestions: listLoader({
        store,
        cell: dashboardSuggestionsAtom,
        status: statusCells.suggestions,
        read: () => api.getSuggestions(),
        onFailure: (error) =>
          console.warn("[tableros] no se pudieron cargar las plantillas", error),
      }),
      instances: listLoader({
        store,
        cell: dashboardInstancesAtom,
        status: statusCells.instances,
        read: () => api.listInstances(),
        onFailure: (error) => console.warn("[tableros] no se pudieron cargar mis tableros", error),
      }),
    }),
    [api, store, statusCells],
  );

  // The main dashboard is a detail of the list: without the list nothing is marked, no more.
  const readMainInstance = useCallback(async () => {
    if (store.get(statusCells.instances) !== LoadStatus.Loaded) {
      return;
    }
    setDefaultInstanceId(await api.getDefaultInstanceId().catch(() => null));
  }, [api, store, statusCells]);

  const reloadSuggestions = useCallback(async () => {
    await loads.suggestions.reload();
  }, [loads]);

  const reloadInstances = useCallback(async () => {
    await loads.instances.reload();
    await readMainInstance();
  }, [loads, readMainInstance]);

  const reload = useCallback(async () => {
    await Promise.all([reloadSuggestions(), reloadInstances()]);
  }, [reloadSuggestions, reloadInstances]);

  useEffect(() => {
    void loads.suggestions();
    void loads.instances().then(readMainInstance);
  }, [loads, readMainInstance]);

  const createInstance = useCallback(
    async (input: CreateDashboardInput): Promise<DashboardInstance | null> => {
      try {
        const created = await api.createInstance(input);
        try {
          setInstances(await api.listInstances());
        } catch (error) {
          // The dashboard exists: a failed re-read must not undo that for the user.
          console.warn("[tableros] no se pudieron cargar mis tableros", error);
          setInstances((list) => [...list.filter((item) => item.id !== created.id), created]);
        }
        setInstancesStatus(LoadStatus.Loaded);
        notices.success({ title: "Tablero creado", description: created.name });
        return created;
      } catch (error) {
        notices.error({
          title: ERROR_TITLE,
          description: failureText(error, "No se pudo crear el tablero"),
        });
        return null;
      }
    },
    [api, setInstances, setInstancesStatus],
  );

  const deleteInstance = useCallback(
    async (id: string): Promise<void> => {
      try {
        await api.deleteInstance(id);
        setInstances((list) => list.filter((instance) => instance.id !== id));
        notices.success({ title: "Tablero eliminado" });
      } catch (error) {
        notices.error({
          title: ERROR_TITLE,
          description: failureText(error, "No se pudo eliminar el tablero"),
        });
      }
    },
    [api, setInstances],
  );

  const setDefault = useCallback(
    async (id: string): Promise<void> => {
      try {
        await api.setDefaultInstanceId(id);
        setDefaultInstanceId(id);
        notices.success({ title: "Marcado como principal" });
      } catch (error) {
        notices.error({
          title: ERROR_TITLE,
          description: failureText(error, "No se pudo marcar como principal"),
        });
      }
    },
    [api],
  );

  return {
    suggestions,
    instances,
    suggestionsStatus,
    instancesStatus,
    defaultInstanceId,
    reload,
    reloadSuggestions,
    reloadInstances,
    createInstance,
    deleteInstance,
    setDefault,
  };
}
