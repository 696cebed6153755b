import { useAtom } from "jotai";
import { useCallback, useEffect, useState } from "react";
import { notices } from "../../../core/notices";
import {
  LoadStatus,
  type CreateDashboardInput,
  type DashboardInstance,
} from "../domain/dashboardModel";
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
  const [suggestions, setSuggestions] = useAtom(dashboardSuggestionsAtom);
  const [instances, setInstances] = useAtom(dashboardInstancesAtom);
  const [suggestionsStatus, setSuggestionsStatus] = useState<LoadStatus>(LoadStatus.Idle);
  const [instancesStatus, setInstancesStatus] = useState<LoadStatus>(LoadStatus.Idle);
  const [defaultInstanceId, setDefaultInstanceId] = useState<string | null>(null);

  // The reads settle the statuses; marking them "LOADING" is the reloads' part, because a
  // visit starts at "IDLE", which the screens already show as busy.
  const readSuggestions = useCallback(async () => {
    try {
      const list = await api.getSuggestions();
      setSuggestions(list);
      setSuggestionsStatus(LoadStatus.Loaded);
    } catch (error) {
      console.warn("[tableros] no se pudieron cargar las plantillas", error);
      setSuggestionsStatus(LoadStatus.Failed);
    }
  }, [api, setSuggestions]);

  const readInstances = useCallback(async () => {
    let list;
    try {
      list = await api.listInstances();
    } catch (error) {
      console.warn("[tableros] no se pudieron cargar mis tableros", error);
      setInstancesStatus(LoadStatus.Failed);
      return;
    }
    setInstances(list);
    setInstancesStatus(LoadStatus.Loaded);
    // The main dashboard is a detail of the list: without it nothing is marked, no more.
    const mainId = await api.getDefaultInstanceId().catch(() => null);
    setDefaultInstanceId(mainId);
  }, [api, setInstances]);

  const reloadSuggestions = useCallback(() => {
    setSuggestionsStatus(LoadStatus.Loading);
    return readSuggestions();
  }, [readSuggestions]);

  const reloadInstances = useCallback(() => {
    setInstancesStatus(LoadStatus.Loading);
    return readInstances();
  }, [readInstances]);

  const reload = useCallback(async () => {
    await Promise.all([reloadSuggestions(), reloadInstances()]);
  }, [reloadSuggestions, reloadInstances]);

  useEffect(() => {
    void (async () => {
      await Promise.all([readSuggestions(), readInstances()]);
    })();
  }, [readSuggestions, readInstances]);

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
    [api, setInstances],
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
