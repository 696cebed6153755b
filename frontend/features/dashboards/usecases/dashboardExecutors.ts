import type { Logger } from "../../../core/logging";
import type { SharedCollaborators } from "../../../core/registry";
import { DashboardHttpService } from "../api/DashboardHttpService";
import type {
  CreateDashboardInput,
  DashboardInstance,
  DashboardSuggestion,
  DashboardTemplate,
  RenderedDashboard,
} from "../domain/dashboardModel";
import { storedSessionAuthPort, type AuthPort } from "./authPort";
import { createDashboardUseCases, type DashboardService } from "./dashboardUseCases";

/** What the dashboards' screens call; every entry runs its use case. */
export interface DashboardApi {
  listTemplates(): Promise<DashboardTemplate[]>;
  getSuggestions(): Promise<DashboardSuggestion[]>;
  createInstance(input: CreateDashboardInput): Promise<DashboardInstance>;
  listInstances(): Promise<DashboardInstance[]>;
  getInstance(id: string): Promise<DashboardInstance>;
  renderInstance(id: string): Promise<RenderedDashboard>;
  deleteInstance(id: string): Promise<void>;
  getDefaultInstanceId(): Promise<string | null>;
  setDefaultInstanceId(id: string): Promise<void>;
}

/** The dashboards' part of the executor registry. */
export interface DashboardExecutors {
  dashboardApi: DashboardApi;
}

/** The shared collaborators the dashboards use; tests may replace the backend and the port. */
export type DashboardCollaborators = Pick<SharedCollaborators, "client"> & {
  dashboardService?: DashboardService;
  authPort?: AuthPort;
  logger?: Logger;
};

export function createDashboardExecutors(
  collaborators: DashboardCollaborators,
): DashboardExecutors {
  const service =
    collaborators.dashboardService ??
    new DashboardHttpService(collaborators.client, collaborators.logger);
  const authPort = collaborators.authPort ?? storedSessionAuthPort();
  const useCases = createDashboardUseCases(service, authPort);
  return {
    dashboardApi: {
      listTemplates: useCases.listTemplates.execute,
      getSuggestions: useCases.getSuggestions.execute,
      createInstance: useCases.createInstance.execute,
      listInstances: useCases.listInstances.execute,
      getInstance: useCases.getInstance.execute,
      renderInstance: useCases.renderInstance.execute,
      deleteInstance: useCases.deleteInstance.execute,
      getDefaultInstanceId: useCases.getDefaultInstanceId.execute,
      setDefaultInstanceId: useCases.setDefaultInstanceId.execute,
    },
  };
}
